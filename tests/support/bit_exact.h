// Bit-for-bit comparison of doubles for the test suites: NaN payloads, the sign of zero and the last
// place all count.
#ifndef TOLVUXU_TESTS_BIT_EXACT_H
#define TOLVUXU_TESTS_BIT_EXACT_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace tolvuxu::test {

// By memcpy rather than std::bit_cast, so that the suites written in C++17 share it.
inline uint64_t bitsOf(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline std::string describe(double value) {
  char text[64];
  snprintf(text, sizeof text, "%a (0x%016llx)", value, static_cast<unsigned long long>(bitsOf(value)));
  return text;
}

inline ::testing::AssertionResult sameBits(double expected, double actual) {
  if (bitsOf(expected) == bitsOf(actual)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << describe(expected) << ", got " << describe(actual);
}

// Any quiet NaN: the payload of a computed NaN is the processor's, not the library's.
inline ::testing::AssertionResult isNaN(double actual) {
  if (actual != actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected NaN, got " << describe(actual);
}

// Distance in units in the last place between two finite doubles of the same sign.
inline uint64_t ulpsBetween(double a, double b) {
  const uint64_t x = bitsOf(a), y = bitsOf(b);
  return x > y ? x - y : y - x;
}

// Results that depend on the platform's sine and cosine are exact where the C library is glibc (whose
// sin and cos round correctly on every input the tests use); with another C library, such as the
// Windows build's, they are held within a few units in the last place instead.
#if defined(__GLIBC__)
inline constexpr bool kTrigIsGlibc = true;
#else
inline constexpr bool kTrigIsGlibc = false;
#endif
inline constexpr uint64_t kTrigUlps = 8;

inline ::testing::AssertionResult sameBitsWhereTrigAgrees(double expected, double actual) {
  if (kTrigIsGlibc || (expected != expected) || (actual != actual)) return sameBits(expected, actual);
  if (expected == actual || ((expected < 0) == (actual < 0) && ulpsBetween(expected, actual) <= kTrigUlps)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected within " << kTrigUlps << " ulps of " << describe(expected)
                                       << ", got " << describe(actual);
}

}  // namespace tolvuxu::test

#define EXPECT_SAME_BITS(expected, actual) EXPECT_TRUE(::tolvuxu::test::sameBits((expected), (actual)))
// For results whose bits depend on the platform's sine and cosine (see sameBitsWhereTrigAgrees).
#define EXPECT_SAME_BITS_WHERE_TRIG_AGREES(expected, actual) \
  EXPECT_TRUE(::tolvuxu::test::sameBitsWhereTrigAgrees((expected), (actual)))

#endif  // TOLVUXU_TESTS_BIT_EXACT_H
