// What every fuzz harness shares: decoding the fuzz bytes into the arguments of an entry point, caller
// arrays of exactly their size on the heap (so AddressSanitizer sees any access past them), and the
// properties that every status-chained entry point and its plain twin must keep, whatever the arguments:
//   - a negative status on entry changes nothing and takes no storage;
//   - the same call twice gives the same bits;
//   - the plain entry point gives the outputs of the status-chained one called with a status of 0;
//   - a refused scratch allocation ends in kStatusOutOfMemory, and a call whose allocations were all
//     granted gives the bits of the call that was never refused;
//   - no scratch storage outlives the call.
// What each operation stores and writes, a failed check writing nothing among it, is its harness's own
// judgement.
#ifndef TOLVUXU_TESTS_FUZZ_FUZZ_SUPPORT_H
#define TOLVUXU_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <bit>
#include <limits>
#include <type_traits>

#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace tolvuxu::fuzz {

// A broken property is a finding: the message names it and the process aborts, which libFuzzer reports
// with the input that did it.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  fprintf(stderr, "fuzz property broken at %s:%d: %s\n", file, line, what);
  abort();
}
#define FUZZ_REQUIRE(condition) \
  ((condition) ? static_cast<void>(0) : ::tolvuxu::fuzz::fail(#condition, __FILE__, __LINE__))

inline bool sameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// For a value compared with one that other code computed from the same operands: the bits, except that
// a NaN's sign and payload are the processor's (which operand's NaN an operation passes on depends on
// the order the compiler gives the operands), so any NaN matches any NaN.
inline bool sameOrBothNaN(double a, double b) { return sameBits(a, b) || (a != a && b != b); }

// The bytes of one fuzz input, read front to back; past the end every read gives zeros, so any input
// decodes to some call.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

  template <typename Unsigned>
  Unsigned bits() {
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(Unsigned); ++i) value = static_cast<Unsigned>((value << 8) | byte());
    return value;
  }

  bool flag() { return byte() & 1; }

  // 0 ... most, most of the time; any 32-bit value now and then.
  uint32_t count(uint32_t most) {
    if (byte() % 16 == 0) return bits<uint32_t>();
    return bits<uint16_t>() % (most + 1);
  }

  // 0 ... most mostly, else a negative value or an extreme of the 32-bit range.
  int32_t signedCount(int32_t most) {
    switch (byte() % 8) {
      case 0: return -static_cast<int32_t>(byte() % 4) - 1;
      case 1: return static_cast<int32_t>(bits<uint32_t>());
      default: return static_cast<int32_t>(bits<uint16_t>() % (static_cast<uint32_t>(most) + 1));
    }
  }

  // A sample: a special value (NaN, both infinities, both zeros, subnormals, the extremes), any bit
  // pattern, a small multiple of a quarter, or a mantissa scaled across the whole exponent range.
  double sample() {
    static constexpr double kSpecial[] = {
        0.0, -0.0, 1.0, -1.0, 0.5, 3.0,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::bit_cast<double>(uint64_t{0x7ff0000000000001}),  // a signalling NaN
        std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
        0x1.fffffffffffffp-1023, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(), 0x1p+1000, -0x1p-1000, 1e16, 0.1};
    switch (byte() % 4) {
      case 0: return kSpecial[byte() % (sizeof kSpecial / sizeof kSpecial[0])];
      case 1: return std::bit_cast<double>(bits<uint64_t>());
      case 2: return static_cast<int8_t>(byte()) * 0.25;
      default: {
        const double mantissa = static_cast<int16_t>(bits<uint16_t>());
        return ldexp(mantissa, static_cast<int8_t>(byte()) * 8);
      }
    }
  }

  // A status word on entry that is not negative: mostly 0, sometimes a caller's positive value.
  int32_t passingStatus() {
    const uint8_t choice = byte();
    if (choice % 4 != 0) return 0;
    return static_cast<int32_t>(bits<uint32_t>() & 0x7fffffff);
  }

  // A negative status word on entry.
  int32_t failedStatus() {
    const int32_t value = static_cast<int32_t>(bits<uint32_t>() | 0x80000000u);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// A caller's array: null, or exactly `size` elements on the heap (size 0 is a valid, non-null array
// with nothing in it). Copies are deep; == compares the bits, so NaN payloads and signed zeros count.
template <typename Element>
class HeapArray {
 public:
  HeapArray() = default;
  HeapArray(size_t size, bool present) : present_(present), size_(size) {
    if (present_) elements_ = new Element[size_]();
  }
  HeapArray(const HeapArray& other) : HeapArray(other.size_, other.present_) {
    if (present_ && size_ != 0) memcpy(elements_, other.elements_, size_ * sizeof(Element));
  }
  HeapArray& operator=(const HeapArray& other) {
    if (this != &other) {
      HeapArray copy(other);
      swap(copy);
    }
    return *this;
  }
  ~HeapArray() { delete[] elements_; }

  Element* data() { return elements_; }
  const Element* data() const { return elements_; }
  size_t size() const { return size_; }
  bool present() const { return present_; }
  Element& operator[](size_t i) { return elements_[i]; }
  const Element& operator[](size_t i) const { return elements_[i]; }

  bool operator==(const HeapArray& other) const {
    if (present_ != other.present_ || size_ != other.size_) return false;
    return !present_ || size_ == 0 || memcmp(elements_, other.elements_, size_ * sizeof(Element)) == 0;
  }

 private:
  void swap(HeapArray& other) {
    std::swap(present_, other.present_);
    std::swap(size_, other.size_);
    std::swap(elements_, other.elements_);
  }

  bool present_ = false;
  size_t size_ = 0;
  Element* elements_ = nullptr;
};

// `size` samples, or a null array when the input says so.
inline HeapArray<double> samplesOrNull(FuzzInput& input, size_t size) {
  const bool present = input.byte() % 8 != 0;
  HeapArray<double> samples(size, present);
  if (present) {
    for (size_t i = 0; i < size; ++i) samples[i] = input.sample();
  }
  return samples;
}

// One output double, or a null pointer; it starts with a value that no routine computes by chance.
inline HeapArray<double> outputOrNull(FuzzInput& input) {
  HeapArray<double> output(1, input.byte() % 8 != 0);
  if (output.present()) output[0] = -0x1.5555555555555p+77;
  return output;
}

// Which scratch allocations of the calls are refused: none, one of the first few, or all from there.
struct FailurePlan {
  uint64_t nth = 0;  // 0 for none
  bool persistent = false;

  static FailurePlan decode(FuzzInput& input) {
    const uint8_t choice = input.byte();
    FailurePlan plan;
    if (choice % 4 == 0) {
      plan.nth = 1 + (choice >> 2) % 3;
      plan.persistent = (choice >> 4) & 1;
    }
    return plan;
  }

  void arm() const {
    vexaru::test::reset();
    if (nth == 0) return;
    if (persistent) {
      vexaru::test::failAllocationsFrom(nth);
    } else {
      vexaru::test::failAllocation(nth);
    }
  }
};

struct Trial {
  int32_t entryStatus;   // zero or positive
  int32_t failedStatus;  // negative
  FailurePlan failures;

  static Trial decode(FuzzInput& input) {
    Trial trial{input.passingStatus(), input.failedStatus(), FailurePlan::decode(input)};
    return trial;
  }
};

inline void requireNothingLive() { FUZZ_REQUIRE(vexaru::test::allocationCounts().liveBlocks == 0); }

// Runs the properties above for one call. `chained(state, &status)` makes the status-chained call on
// the arrays of `state`; `plain(state)` makes the plain one (returning the status where the plain entry
// point reports it; nullptr where there is none). `judge(input, output, status)` checks what the call
// stored and wrote when no allocation was refused; `judgeRefused(input, output, reference)` what it
// wrote when one was, given the output of the unrefused call.
template <typename State, typename Chained, typename Plain, typename Judge, typename JudgeRefused>
void checkEntryPoints(const Trial& trial, const State& input, Chained chained, Plain plain, Judge judge,
                      JudgeRefused judgeRefused) {
  namespace platform = vexaru::test;
  const platform::Recording recording;

  {
    State state = input;
    int32_t status = trial.failedStatus;
    trial.failures.arm();
    chained(state, &status);
    FUZZ_REQUIRE(status == trial.failedStatus);
    FUZZ_REQUIRE(state == input);
    FUZZ_REQUIRE(platform::allocationCounts().requests == 0);
  }

  // The call nothing refuses is the reference for the others.
  State reference = input;
  int32_t referenceStatus = trial.entryStatus;
  platform::reset();
  chained(reference, &referenceStatus);
  requireNothingLive();
  judge(input, reference, referenceStatus);
  FUZZ_REQUIRE(referenceStatus < 0 || referenceStatus == trial.entryStatus);

  State first = input;
  int32_t firstStatus = trial.entryStatus;
  trial.failures.arm();
  chained(first, &firstStatus);
  requireNothingLive();
  const bool refused = platform::allocationCounts().refused != 0;
  if (refused) {
    FUZZ_REQUIRE(firstStatus == kStatusOutOfMemory);
    judgeRefused(input, first, reference);
  } else {
    FUZZ_REQUIRE(firstStatus == referenceStatus);
    FUZZ_REQUIRE(first == reference);
  }

  State second = input;
  int32_t secondStatus = trial.entryStatus;
  trial.failures.arm();
  chained(second, &secondStatus);
  requireNothingLive();
  FUZZ_REQUIRE(secondStatus == firstStatus);
  FUZZ_REQUIRE(second == first);

  if constexpr (!std::is_null_pointer_v<Plain>) {
    State viaPlain = input;
    trial.failures.arm();
    if constexpr (std::is_same_v<decltype(plain(viaPlain)), int32_t>) {
      const int32_t returned = plain(viaPlain);
      FUZZ_REQUIRE(returned == (firstStatus < 0 ? firstStatus : 0));
    } else {
      plain(viaPlain);
    }
    requireNothingLive();
    FUZZ_REQUIRE(viaPlain == first);
  }
}

// The entry point of a harness with several operations: the first byte picks one, the next ones
// decode the trial, and the operation decodes the rest.
using Operation = void (*)(FuzzInput& input, const Trial& trial);

template <size_t count>
int fuzzOneOf(const uint8_t* data, size_t size, const Operation (&operations)[count]) {
  FuzzInput input(data, size);
  const Operation operation = operations[input.byte() % count];
  const Trial trial = Trial::decode(input);
  operation(input, trial);
  return 0;
}

// For judges: a call that stored `code` and wrote nothing.
template <typename State>
void requireRejected(const State& input, const State& output, int32_t status, int32_t code) {
  if (status != code) fprintf(stderr, "status %d where %d was due\n", static_cast<int>(status), static_cast<int>(code));
  FUZZ_REQUIRE(status == code);
  FUZZ_REQUIRE(output == input);
}

}  // namespace tolvuxu::fuzz

#endif  // TOLVUXU_TESTS_FUZZ_FUZZ_SUPPORT_H
