// The known answers that the validation record holds the library to (measure/validation/known_answers.h),
// recomputed from the reference implementations: every literal there must have the bits that the
// references give for its inputs, so that no answer can drift from what the references define.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "validation/known_answers.h"
#include "reference_givens.h"
#include "reference_linear_fit.h"
#include "reference_real_fft.h"
#include "reference_statistics.h"
#include "reference_window.h"
#include "support/bit_exact.h"

namespace {

using namespace tolvuxu::measure::internal::validation;
namespace reference = tolvuxu::reference;
using tolvuxu::test::sameBits;

// Checks the sizes before the loop, because the loop indexes both vectors by the length of
// `expected`. The ASSERT returns from this helper alone, so the calling test carries on with its
// next row.
void expectSameBits(const std::vector<double>& expected, const std::vector<double>& computed) {
  ASSERT_EQ(expected.size(), computed.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBits(expected[i], computed[i])) << "element " << i;
}

// The references take a 32-bit unsigned count. A template lets the rows of doubles and the rows of
// 32-bit integers share one explicit narrowing.
template <typename Element>
uint32_t sizeOf(const std::vector<Element>& values) {
  return static_cast<uint32_t>(values.size());
}

TEST(KnownAnswers, StatisticsAreTheReferencesBits) {
  for (const MeanCase& row : kMeanCases) {
    SCOPED_TRACE(std::string("doubleMean, ") + row.label);
    EXPECT_TRUE(sameBits(row.result, reference::mean(row.samples.data(), sizeOf(row.samples))));
  }
  for (const Int32MeanCase& row : kInt32MeanCases) {
    SCOPED_TRACE(std::string("int32Mean, ") + row.label);
    EXPECT_TRUE(sameBits(row.result, reference::mean(row.samples.data(), sizeOf(row.samples))));
  }
  for (const DeviationCase& row : kDeviationCases) {
    SCOPED_TRACE(std::string("populationStandardDeviation, ") + row.label);
    EXPECT_TRUE(
        sameBits(row.result, reference::populationStandardDeviation(row.samples.data(), sizeOf(row.samples))));
  }
  for (const DutyCycleCase& row : kDutyCycleCases) {
    SCOPED_TRACE(std::string("doubleDutyCycleWithThreshold, ") + row.label);
    EXPECT_TRUE(sameBits(row.duty, reference::dutyCycle(row.samples.data(), sizeOf(row.samples), row.threshold)));
  }
  for (const StateLevelsCase& row : kStateLevelsCases) {
    SCOPED_TRACE(std::string("findStateHisto, ") + row.label);
    // This reference takes a signed count, so the cast differs from sizeOf. It returns the levels,
    // the histogram and a status together, and the EXPECTs below let the remaining figures be
    // compared even when one of them differs.
    const reference::StateLevels levels =
        reference::stateLevels(row.samples.data(), static_cast<int32_t>(row.samples.size()), row.bins);
    EXPECT_EQ(levels.status, 0);
    EXPECT_EQ(levels.histogram, row.histogram);
    expectSameBits({row.high, row.low, row.amplitude}, {levels.high, levels.low, levels.amplitude});
  }
}

TEST(KnownAnswers, OneTermWindowsAreTheReferencesBits) {
  for (const OneTermWindowCase& row : kOneTermWindowCases) {
    SCOPED_TRACE(std::string("genCosWin, ") + row.label);
    // The window is applied in place, so it works on a copy and leaves the table's row as it was.
    std::vector<double> samples = row.samples;
    reference::cosineWindow(samples.data(), static_cast<int32_t>(samples.size()), {row.coefficient});
    expectSameBits(row.windowed, samples);
  }
}

TEST(KnownAnswers, ShortTransformsAndSpectraAreTheReferencesBits) {
  for (const TransformCase& row : kTransformCases) {
    SCOPED_TRACE(std::string("realFFT and computeSpectrum, ") + row.label);
    // The references get the length and its base-2 logarithm separately, and the two must agree: m
    // = 3 goes with 8 samples.
    ASSERT_EQ(row.samples.size(), size_t{1} << row.m);
    // Below 16 points the references take no twiddle factor, so these bits are the same on every
    // platform's sine and cosine.
    ASSERT_LT(row.samples.size(), 16u);
    std::vector<double> data = row.samples;
    reference::realFft(data.data(), static_cast<int64_t>(data.size()), row.m);
    expectSameBits(row.transform, data);
    // The transform has overwritten `data`, so the samples are loaded again before the spectrum is
    // taken. Without this the spectrum would be that of the transform.
    data = row.samples;
    reference::powerSpectrum(data.data(), static_cast<int64_t>(data.size()), row.m);
    expectSameBits(row.spectrum, data);
  }
}

TEST(KnownAnswers, FitsAreTheReferencesBits) {
  for (const LineFitCase& row : kLineFitCases) {
    SCOPED_TRACE(std::string("linearFitCoefFor, ") + row.label);
    // Just the length of x is passed to the reference, so a shorter y would be read past its end.
    ASSERT_EQ(row.x.size(), row.y.size());
    const reference::Line line = reference::linearFit(row.x.data(), row.y.data(), sizeOf(row.x));
    expectSameBits({row.slope, row.intercept}, {line.slope, line.intercept});
  }
  for (const PolyfitCase& row : kPolyfitCases) {
    SCOPED_TRACE(std::string("polyfit, ") + row.label);
    ASSERT_EQ(row.x.size(), row.y.size());
    // The coefficients come back as one vector, so a row whose count does not match its order
    // fails on size before any element is compared.
    expectSameBits(row.coefficients,
                   reference::polyfit(row.x.data(), row.y.data(), static_cast<int32_t>(row.x.size()), row.order));
  }
}

}  // namespace
