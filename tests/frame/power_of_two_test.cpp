// Products by powers of two against the C library's ldexp, which rounds once (IEEE 754 scaleB): values
// of every binade and class, taken to and through the subnormal range and beyond both ends.
#include "frame/power_of_two.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/bit_exact.h"

namespace {

using tolvuxu::internal::binaryExponent;
using tolvuxu::internal::scaleByPowerOfTwo;

// Random bit patterns of both signs, every exponent field among them, with the special values; and
// values just off the ties that a second rounding in the subnormal range would break.
std::vector<double> scaledValues() {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                0x1.8p0,
                                0x1.8000000000001p0,
                                0x1.7ffffffffffffp0,
                                0x1.fffffffffffffp0,
                                0x1p-1074,
                                -0x1p-1074,
                                0x1.8p-1073,
                                0x0.fffffffffffffp-1022,
                                0x1p-1022,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 generator(0x706f776572);
  for (int i = 0; i < 400; ++i) values.push_back(std::bit_cast<double>(generator()));
  for (int i = 0; i < 100; ++i) values.push_back(std::ldexp(1.0 + (generator() >> 11) * 0x1p-53, -1074 + i * 21));
  return values;
}

TEST(PowerOfTwo, ScalingRoundsOnceAsLdexpDoes) {
  std::vector<int> exponents;
  for (int e = -2200; e <= 2200; e += 97) exponents.push_back(e);
  for (int e = -1130; e <= -960; ++e) exponents.push_back(e);
  for (int e : {-2098, -2097, -2045, -2044, -1991, -1022, -969, -53, -1, 0, 1, 969, 1023, 1024, 2046, 2047, 2098}) {
    exponents.push_back(e);
  }
  for (double value : scaledValues()) {
    for (int e : exponents) {
      SCOPED_TRACE(::testing::Message() << tolvuxu::test::describe(value) << " times 2^" << e);
      const double expected = std::ldexp(value, e);
      const double actual = scaleByPowerOfTwo(value, e);
      if (std::isnan(expected)) {
        ASSERT_TRUE(tolvuxu::test::isNaN(actual));
      } else {
        ASSERT_TRUE(tolvuxu::test::sameBits(expected, actual));
      }
    }
  }
}

TEST(PowerOfTwo, BinaryExponentIsTheBinadeOfTheMagnitude) {
  for (double value : scaledValues()) {
    if (!std::isfinite(value) || value == 0.0) continue;
    SCOPED_TRACE(tolvuxu::test::describe(value));
    ASSERT_EQ(std::ilogb(value), binaryExponent(value));
  }
}

}  // namespace
