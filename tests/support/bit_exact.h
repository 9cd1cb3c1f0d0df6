// Bit-for-bit comparison of doubles for the test suites: NaN payloads, the sign of zero and the last
// place all count.
#ifndef TOLVUXU_TESTS_BIT_EXACT_H
#define TOLVUXU_TESTS_BIT_EXACT_H

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <bit>
#include <string>

namespace tolvuxu::test {

inline uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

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

}  // namespace tolvuxu::test

#define EXPECT_SAME_BITS(expected, actual) EXPECT_TRUE(::tolvuxu::test::sameBits((expected), (actual)))

#endif  // TOLVUXU_TESTS_BIT_EXACT_H
