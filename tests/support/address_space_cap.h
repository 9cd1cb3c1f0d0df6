// A cap on the process's address space for the length of a scope, so that a test can ask for storage
// that must not be had (gigabytes) and see the refusal without the machine lending it pages. Where the
// cap cannot hold (not Linux, or a sanitizer that maps its own shadow and aborts when it cannot),
// active() is false and the test skips.
#ifndef TOLVUXU_TESTS_ADDRESS_SPACE_CAP_H
#define TOLVUXU_TESTS_ADDRESS_SPACE_CAP_H

#include <stddef.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#  define TOLVUXU_TESTS_SANITIZED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#    define TOLVUXU_TESTS_SANITIZED 1
#  endif
#endif

#if defined(__linux__) && !defined(TOLVUXU_TESTS_SANITIZED)
#  include <sys/resource.h>
#  define TOLVUXU_TESTS_CAN_CAP 1
#endif

namespace tolvuxu::test {

class AddressSpaceCap {
 public:
  // An address space of `bytes` in all: 4 GiB by default, half of the 8 GiB that the tests ask for.
  explicit AddressSpaceCap(size_t bytes = size_t{4} << 30) {
#if defined(TOLVUXU_TESTS_CAN_CAP)
    if (getrlimit(RLIMIT_AS, &saved_) != 0) return;
    struct rlimit capped = saved_;
    capped.rlim_cur = static_cast<rlim_t>(bytes);
    if (saved_.rlim_max != RLIM_INFINITY && capped.rlim_cur > saved_.rlim_max) capped.rlim_cur = saved_.rlim_max;
    if (setrlimit(RLIMIT_AS, &capped) != 0) return;
    // The cap holds only if 8 GiB is then refused.
    void* const probe = ::operator new(size_t{8} << 30, std::nothrow);
    active_ = probe == nullptr;
    ::operator delete(probe);
    if (!active_) setrlimit(RLIMIT_AS, &saved_);
#else
    (void)bytes;
#endif
  }
  ~AddressSpaceCap() {
#if defined(TOLVUXU_TESTS_CAN_CAP)
    if (active_) setrlimit(RLIMIT_AS, &saved_);
#endif
  }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

  bool active() const { return active_; }

 private:
  bool active_ = false;
#if defined(TOLVUXU_TESTS_CAN_CAP)
  struct rlimit saved_ {};
#endif
};

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_ADDRESS_SPACE_CAP_H
