// The stepped Givens sweep and the polynomial fit on it against the column-by-column reference, bit for
// bit: every shape of system the sweep treats differently (fewer rows than columns, the steps before and
// after every pivot is busy, column counts with and without an unrolled sweep, lanes alone and in
// pairs), elements that are zero of either sign, special values, and fits of up to 2^20 points; and the
// line fit, on points whose sums stay in the double range and on points whose sums leave it.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "fit/givens_triangularize.h"
#include "reference_givens.h"
#include "reference_linear_fit.h"
#include "support/bit_exact.h"
#include "support/random_samples.h"
#include "support/vector_paths.h"
#include "tolvuxu.h"

namespace {

::testing::AssertionResult sameBitsOrNaN(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

::testing::AssertionResult sameElements(const std::vector<double>& expected, const std::vector<double>& actual) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (!sameBitsOrNaN(expected[i], actual[i])) return sameBitsOrNaN(expected[i], actual[i]) << " at element " << i;
  }
  return ::testing::AssertionSuccess();
}

// Random elements, a quarter of them zeros of either sign (skipped rotations, and pivots that are zero),
// and with `specialRate` some NaN, infinite, huge or subnormal ones.
std::vector<double> systemElements(size_t n, uint64_t seed, double specialRate) {
  std::vector<double> values = tolvuxu::test::randomSamples(n, seed, -4.0, 4.0, specialRate);
  std::mt19937_64 generator(seed + 1);
  for (double& value : values) {
    if (generator() % 4 == 0) value = generator() % 2 == 0 ? 0.0 : -0.0;
  }
  return values;
}

class SteppedSweepTest : public ::testing::TestWithParam<tolvuxu::internal::VectorPath> {
 protected:
  void SetUp() override {
    if (GetParam() != tolvuxu::internal::VectorPath::avx2) return;
    if (const char* reason = tolvuxu::test::avx2SkipReason(tolvuxu::internal::processorHasAvx2())) {
      GTEST_SKIP() << reason;
    }
  }
};

TEST_P(SteppedSweepTest, GivesTheColumnByColumnBits) {
  const tolvuxu::internal::VectorPath path = GetParam();
  for (int32_t columns : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17, 20}) {
    for (int32_t rows : {0, 1, 2, 3, 5, columns - 1, columns, columns + 1, 2 * columns + 3, 3 * columns + 1, 40, 1000}) {
      for (double specialRate : {0.0, 0.05}) {
        SCOPED_TRACE(::testing::Message() << rows << " x " << columns << ", specials " << specialRate);
        const uint64_t seed = static_cast<uint64_t>(rows * 131 + columns);
        const std::vector<double> matrix = systemElements(static_cast<size_t>(rows) * columns, seed, specialRate);
        const std::vector<double> rightHandSide = systemElements(static_cast<size_t>(rows), seed + 7, specialRate);
        std::vector<double> expectedMatrix(matrix), expectedRightHandSide(rightHandSide);
        tolvuxu::reference::givensTriangularize(expectedMatrix.data(), rows, columns, expectedRightHandSide.data());
        std::vector<double> actualMatrix(matrix), actualRightHandSide(rightHandSide);
        int32_t status = 7;
        double none = 0.0;
        tolvuxu::internal::givensTriangularize(rows == 0 ? &none : actualMatrix.data(), rows, columns,
                                               rows == 0 ? &none : actualRightHandSide.data(), &status, path);
        ASSERT_EQ(status, 7);
        ASSERT_TRUE(sameElements(expectedMatrix, actualMatrix));
        ASSERT_TRUE(sameElements(expectedRightHandSide, actualRightHandSide));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, SteppedSweepTest,
                         ::testing::Values(tolvuxu::internal::VectorPath::sse2, tolvuxu::internal::VectorPath::avx2),
                         [](const ::testing::TestParamInfo<tolvuxu::internal::VectorPath>& path) {
                           return std::string(path.param == tolvuxu::internal::VectorPath::sse2 ? "SSE2" : "AVX2");
                         });

TEST(FitReference, PolyfitGivesTheReferenceCoefficients) {
  for (int32_t order : {0, 1, 2, 3, 4, 5, 8, 10, 15, 16, 19}) {
    for (uint32_t n : tolvuxu::test::comparisonSizes()) {
      const auto points = static_cast<int32_t>(n);
      // Beyond a few thousand points, the orders at either end of the unrolled sweeps.
      if (points <= order || (n > 5000 && order != 1 && order != 10)) continue;
      SCOPED_TRACE(::testing::Message() << "order " << order << ", points " << points);
      std::vector<double> x = tolvuxu::test::randomSamples(n, n + 3, -2.0, 2.0);
      const std::vector<double> y = tolvuxu::test::randomSamples(n, n + 4, -10.0, 10.0);
      // Repeated abscissae leave elements that are already zero, whose rotations are skipped.
      if (n % 3 == 0) std::fill(x.begin(), x.begin() + n / 2, 0.5);
      const std::vector<double> expected = tolvuxu::reference::polyfit(x.data(), y.data(), points, order);
      std::vector<double> coefficients(static_cast<size_t>(order) + 1, -1.0);
      int32_t status = 0;
      nTOLVUX100_polyfit(x.data(), y.data(), points, coefficients.data(), order, &status);
      ASSERT_EQ(status, 0);
      ASSERT_TRUE(sameElements(expected, coefficients));
    }
  }
}

TEST(FitReference, PolyfitOfSpecialValuesGivesTheReferenceBits) {
  for (int32_t order : {1, 4, 6}) {
    for (int32_t points : {order + 1, 10, 97}) {
      SCOPED_TRACE(::testing::Message() << "order " << order << ", points " << points);
      const auto n = static_cast<size_t>(points);
      const std::vector<double> x = tolvuxu::test::randomSamples(n, n + 11, -2.0, 2.0, 0.1);
      const std::vector<double> y = tolvuxu::test::randomSamples(n, n + 12, -2.0, 2.0, 0.1);
      const std::vector<double> expected = tolvuxu::reference::polyfit(x.data(), y.data(), points, order);
      std::vector<double> coefficients(static_cast<size_t>(order) + 1, -1.0);
      polyfit(x.data(), y.data(), points, coefficients.data(), order);
      ASSERT_TRUE(sameElements(expected, coefficients));
    }
  }
}

// Uniform samples in [low, high) times `scale`, with `specialRate` of them special values, left unscaled.
std::vector<double> scaledSamples(size_t n, uint64_t seed, double low, double high, double scale, double specialRate) {
  std::vector<double> values = tolvuxu::test::randomSamples(n, seed, low, high, specialRate);
  for (double& value : values) {
    if (value >= low && value < high) value = value * scale;
  }
  return values;
}

struct LinePoints {
  const char* label;
  double xLow, xHigh, xScale, yLow, yHigh, yScale, specialRate;
};

const LinePoints kLinePoints[] = {
    {"sums in range", -2.0, 2.0, 1.0, -10.0, 10.0, 1.0, 0.0},
    {"special values", -2.0, 2.0, 1.0, -10.0, 10.0, 1.0, 0.02},
    {"x near 1e200, y near 1", 0.0, 4.0, 1e200, 0.5, 2.0, 1.0, 0.0},
    {"x up to the largest double", -1.7, 1.7, 1e308, -1.0, 1.0, 1.0, 0.0},
    {"y near 1e300", -2.0, 2.0, 1.0, 1.0, 3.0, 1e300, 0.0},
    {"both near 1e250", 1.0, 2.0, 1e250, -1.0, 1.0, 1e250, 0.0},
    {"x near 1e-10, y near 1e307", 0.0, 1.0, 1e-10, 1.0, 2.0, 1e307, 0.0},
    {"x near 1e200 with special values", 0.0, 4.0, 1e200, 0.5, 2.0, 1.0, 0.02},
};

TEST(FitReference, LineFitGivesTheReferenceBits) {
  for (const LinePoints& points : kLinePoints) {
    for (uint32_t n : tolvuxu::test::comparisonSizes()) {
      // Beyond 2^16 points, the sums that stay in range and the ones whose squares overflow.
      if (n > 65537 && &points != &kLinePoints[0] && &points != &kLinePoints[2]) continue;
      SCOPED_TRACE(::testing::Message() << points.label << ", points " << n);
      const std::vector<double> x =
          scaledSamples(n, n + 21, points.xLow, points.xHigh, points.xScale, points.specialRate);
      const std::vector<double> y =
          scaledSamples(n, n + 22, points.yLow, points.yHigh, points.yScale, points.specialRate);
      const tolvuxu::reference::Line expected = tolvuxu::reference::linearFit(x.data(), y.data(), n);
      const double none = 0.0;
      double slope = -1.0, intercept = -1.0;
      linearFitCoefFor(n == 0 ? &none : x.data(), n == 0 ? &none : y.data(), n, &slope, &intercept);
      ASSERT_TRUE(sameBitsOrNaN(expected.slope, slope));
      ASSERT_TRUE(sameBitsOrNaN(expected.intercept, intercept));
    }
  }
}

}  // namespace
