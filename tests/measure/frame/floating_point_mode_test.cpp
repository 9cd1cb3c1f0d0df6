// The measurement library in its caller's floating-point mode: whatever rounding, flush-to-zero,
// denormals-are-zero or exception masks the caller set, every measurement gives the figures of the
// default mode, raises no trap, and gives the caller's mode back.
#include <gtest/gtest.h>
#include <stdint.h>
#include <xmmintrin.h>

#include <vector>

#include "support/every_measurement.h"
#include "tolvuxu_measure.h"

namespace {

constexpr uint32_t kDefault = 0x1F80u;      // every exception masked, round-to-nearest
constexpr uint32_t kFlags = 0x003Fu;
constexpr uint32_t kMasks = 0x1F80u;
constexpr uint32_t kUpward = 0x4000u;
constexpr uint32_t kTowardZero = 0x6000u;
constexpr uint32_t kFlushToZero = 0x8000u | 0x0040u;  // and denormals-are-zero

struct CallerMode {
  const char* label;
  uint32_t control;  // MXCSR without its flags
};

// Unmasked exceptions with inexact masked (a common debugging setting), underflow alone, every
// exception, and the modes a -ffast-math program or fesetround sets.
const CallerMode kModes[] = {
    {"every exception but inexact unmasked", kDefault & ~(kMasks & ~0x1000u)},
    {"underflow unmasked", kDefault & ~0x0800u},
    {"every exception unmasked", kDefault & ~kMasks},
    {"flush-to-zero and denormals-are-zero", kDefault | kFlushToZero},
    {"upward", kDefault | kUpward},
    {"toward zero, flush-to-zero, every exception unmasked", (kDefault & ~kMasks) | kTowardZero | kFlushToZero},
};

TEST(MeasureFloatingPointMode, EveryMeasurementGivesTheDefaultBitsAndTheCallersModeBack) {
  const tolvuxu::test::MeasurementInputs inputs;
  const std::vector<uint64_t> expected = tolvuxu::test::everyMeasurement(inputs);
  const uint32_t before = _mm_getcsr();
  for (const CallerMode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    _mm_setcsr(mode.control);
    // Between the library's calls the C++ layer only copies, so nothing else computes in the mode.
    const std::vector<uint64_t> got = tolvuxu::test::everyMeasurement(inputs);
    const double frequency = tolvm_bin_frequency(3.0, 7, 1000.0);
    const bool sameMode = (_mm_getcsr() & ~kFlags) == mode.control;
    _mm_setcsr(before);
    EXPECT_TRUE(sameMode) << "the caller's control bits were not given back";
    EXPECT_EQ(got, expected);
    EXPECT_EQ(tolvuxu::test::bits(frequency), tolvuxu::test::bits(3.0 * 1000.0 / 7.0));
  }
}

}  // namespace
