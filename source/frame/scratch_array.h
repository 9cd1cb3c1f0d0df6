// ScratchArray: the library's owning array of doubles for a routine's working storage.
//
// It never throws and never touches a status word: a failed allocation leaves the array empty and sets
// a sticky out-of-memory flag, which the owning routine tests and turns into kStatusOutOfMemory.
// Storage is always exactly the size asked for, comes from the platform allocator and goes back to it
// when the array is destroyed, on every path.
#ifndef TOLVUXU_FRAME_SCRATCH_ARRAY_H
#define TOLVUXU_FRAME_SCRATCH_ARRAY_H

#include <stdint.h>
#include <string.h>

#include "vexaru.h"

namespace tolvuxu::internal {

class ScratchArray {
 public:
  // n elements of +0.0; n = 0 takes no storage.
  explicit ScratchArray(uint64_t n) {
    if (n == 0 || !allocate(n)) return;
    memset(begin_, 0, n * sizeof(double));
    end_ = capacityEnd_;
  }

  // n elements whose values are left for the owner to write before it reads them: for a routine whose
  // first pass writes every element anyway, so that no fill or copy pass goes before it. Sized, failing
  // and released like a zero-filled array.
  struct Unfilled {};
  ScratchArray(uint64_t n, Unfilled) {
    if (n == 0 || !allocate(n)) return;
    end_ = capacityEnd_;
  }

  // A bit-for-bit copy of [first, last).
  ScratchArray(const double* first, const double* last) {
    const auto n = static_cast<uint64_t>(last - first);
    if (n == 0 || !allocate(n)) return;
    copyFrom(first, n);
  }

  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;

  ~ScratchArray() { release(begin_); }

  // Holds a copy of [first, last), reusing the storage when its capacity suffices. Larger ranges take
  // new storage of exactly their size; the old storage is released after the new one is filled, and
  // also when the new one cannot be had (the array is then empty and flagged).
  void assign(const double* first, const double* last) {
    const auto n = static_cast<uint64_t>(last - first);
    if (n <= capacity()) {
      copyFrom(first, n);
      return;
    }
    double* const old = begin_;
    begin_ = end_ = capacityEnd_ = nullptr;
    if (allocate(n)) copyFrom(first, n);
    release(old);
  }

  double* data() { return begin_; }
  const double* data() const { return begin_; }
  uint64_t size() const { return static_cast<uint64_t>(end_ - begin_); }
  uint64_t capacity() const { return static_cast<uint64_t>(capacityEnd_ - begin_); }
  bool outOfMemory() const { return outOfMemory_; }

 private:
  // Takes storage for n > 0 elements, or sets the flag. A byte count that wraps modulo 2^64 (below n or
  // below one element) fails without asking the platform: a negative count widened with its sign ends
  // here.
  bool allocate(uint64_t n) {
    const uint64_t bytes = n * sizeof(double);
    void* storage = bytes < n || bytes < sizeof(double) ? nullptr : _memNewUsingCRT(bytes, 0, nullptr);
    if (storage == nullptr) {
      outOfMemory_ = true;
      return false;
    }
    begin_ = static_cast<double*>(storage);
    end_ = begin_;
    capacityEnd_ = begin_ + n;
    return true;
  }

  void copyFrom(const double* first, uint64_t n) {
    if (n != 0) memmove(begin_, first, n * sizeof(double));
    end_ = begin_ + n;
  }

  static void release(double* storage) {
    if (storage != nullptr) _memDelete(storage);
  }

  double* begin_ = nullptr;
  double* end_ = nullptr;
  bool outOfMemory_ = false;
  double* capacityEnd_ = nullptr;
};

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_SCRATCH_ARRAY_H
