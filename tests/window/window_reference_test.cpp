// The cosine window and the DC and AC estimators against their straightforward versions, bit for bit,
// on seeded samples of every size class up to 2^20, special values among them: the window through its
// recurrence in place, the estimators through their fused passes.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "support/bit_exact.h"
#include "support/random_samples.h"
#include "tolvuxu.h"
#include "reference_window.h"

namespace {

using tolvuxu::test::comparisonSizes;
using tolvuxu::test::randomSamples;

::testing::AssertionResult sameResult(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

// The windows of the library's own term counts, the Hanning window among them; single coefficients on
// either side of 1.0, of which only 1.0 itself leaves the samples as they are; and 9 to 16 terms,
// which step their tables where they lie rather than in locals.
std::vector<std::vector<double>> coefficientSets() {
  std::vector<std::vector<double>> sets = {
      {0.5}, {0.5, 0.5}, {0.42, 0.5, 0.08}, {0.35875, 0.48829, 0.14128, 0.01168}, {1.0, 1.93, 1.29, 0.388, 0.028},
      {1.0}, {2.0}, {1.5}, {0x1.0000000000001p+0}, {-1.0}};
  for (size_t terms = 9; terms <= 16; ++terms) {
    std::vector<double> coefficients(terms);
    for (size_t k = 0; k < terms; ++k) coefficients[k] = 1.0 / static_cast<double>(k + 2);
    sets.push_back(coefficients);
  }
  return sets;
}

TEST(WindowReference, CosineWindowsFollowTheRecurrenceInPlace) {
  for (const std::vector<double>& coefficients : coefficientSets()) {
    for (uint32_t n : comparisonSizes()) {
      // The Hanning window, which the estimators use, at every size; the others up to 2^16.
      if (n == 0 || (coefficients.size() != 2 && n > 65537)) continue;
      SCOPED_TRACE(::testing::Message() << coefficients.size() << " terms from " << coefficients[0] << ", n " << n);
      const std::vector<double> samples = randomSamples(n, n + 17, -3.0, 3.0, 0.05);
      std::vector<double> expected(samples), actual(samples);
      tolvuxu::reference::cosineWindow(expected.data(), static_cast<int32_t>(n), coefficients);
      tolvGenCosWin(actual.data(), static_cast<int32_t>(n), coefficients.data(), static_cast<int32_t>(coefficients.size()));
      for (uint32_t i = 0; i < n; ++i) ASSERT_TRUE(sameResult(expected[i], actual[i])) << "sample " << i;
    }
  }
}

TEST(WindowReference, EstimatorsGiveTheLevelsOfCopyWindowAndSum) {
  for (uint32_t n : comparisonSizes()) {
    if (n == 0) continue;
    for (double specialRate : {0.0, 0.001}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << ", specials " << specialRate);
      const std::vector<double> samples = randomSamples(n, n * 3 + 1, -1.0, 4.0, specialRate);
      const double expectedDC = tolvuxu::reference::estimateDC(samples);
      const double expectedAC = tolvuxu::reference::estimateAC(samples, expectedDC);
      double dc = -1.0, ac = -1.0, dcOfBoth = -1.0;
      int32_t status = 0;
      nTOLVUX100_estimateDC(samples.data(), n, &dc, &status);
      nTOLVUX100_estimateACDC(samples.data(), n, &ac, &dcOfBoth, &status);
      ASSERT_EQ(status, 0);
      ASSERT_TRUE(sameResult(expectedDC, dc));
      ASSERT_TRUE(sameResult(expectedDC, dcOfBoth));
      ASSERT_TRUE(sameResult(expectedAC, ac));
    }
  }
}

// Two NaNs of different payloads, both in the second half of the samples: every running sum keeps the
// first one it meets in index order (quieted), so the DC level of either estimator carries the same NaN.
TEST(WindowReference, BothEstimatorsKeepTheFirstNaNOfTheSum) {
  std::vector<double> samples = {0x1.855d945081582p+237, -1.5, 0x1p-613, -1.0, -1.25, 0x1p+907, 0x1p-813, 0.0, 0.0,
                                 2.0, 3.0};
  samples[7] = std::bit_cast<double>(uint64_t{0xfff5fc092df9cdef});
  samples[8] = std::bit_cast<double>(uint64_t{0xfff4dc9f167841f6});
  const double firstQuieted = std::bit_cast<double>(uint64_t{0xfffdfc092df9cdef});
  const auto n = static_cast<uint32_t>(samples.size());
  double dc = 0.0, ac = 0.0, dcOfBoth = 0.0, mean = 0.0;
  estimateDC(samples.data(), n, &dc);
  estimateACDC(samples.data(), n, &ac, &dcOfBoth);
  tolvDoubleMean(samples.data(), n, &mean);
  EXPECT_SAME_BITS(firstQuieted, dc);
  EXPECT_SAME_BITS(firstQuieted, dcOfBoth);
  EXPECT_SAME_BITS(firstQuieted, mean);
}

}  // namespace
