// The statistics summary: the core's reductions, the duty cycle about the midpoint of the state levels
// or a given threshold, the figures that a record without spread cannot have, the refusals of the
// whole call, and the C interface's own errors.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

using tolvuxu::test::sameBits;

// A two-level waveform with a DC offset and a ripple: runs of 0.25 and 3.0, plus 0.01 * (i % 3).
std::vector<double> waveform() {
  std::vector<double> samples;
  for (int i = 0; i < 96; ++i) samples.push_back(((i / 8) % 3 == 0 ? 3.0 : 0.25) + 0.01 * (i % 3));
  return samples;
}

TEST(StatisticsSummary, HasTheBitsOfTheCoresOwnCalls) {
  const std::vector<double> samples = waveform();
  for (int32_t bins : {100, 7}) {
    SCOPED_TRACE(bins);
    const tolvuxu::measure::Statistics stats = tolvuxu::measure::statistics(samples, {bins, {}});
    const tolvuxu::StateLevels states = tolvuxu::stateLevels(samples, bins);
    EXPECT_EQ(stats.samples, 96);
    EXPECT_EQ(stats.bins, bins);
    EXPECT_TRUE(sameBits(tolvuxu::mean(samples), stats.mean));
    EXPECT_TRUE(sameBits(tolvuxu::standardDeviation(samples), stats.deviation));
    const tolvuxu::AcDc levels = tolvuxu::estimateACDC(samples);
    EXPECT_TRUE(sameBits(levels.dc, stats.dc));
    EXPECT_TRUE(sameBits(levels.ac, stats.ac));
    EXPECT_TRUE(sameBits(states.low, stats.low));
    EXPECT_TRUE(sameBits(states.high, stats.high));
    EXPECT_TRUE(sameBits(states.amplitude, stats.amplitude));
    // The midpoint is the one figure the summary computes itself.
    EXPECT_TRUE(sameBits(states.low + states.amplitude / 2.0, stats.threshold));
    EXPECT_TRUE(sameBits(tolvuxu::dutyCycle(samples, stats.threshold), stats.dutyCycle));
  }
}

// Three samples at 0 and five at 4 in two bins: the levels are the bins' centres 1 and 3.
TEST(StatisticsSummary, DutyCycleAboutTheMidpointOrTheGivenThreshold) {
  const std::vector<double> samples = {0, 0, 0, 4, 4, 4, 4, 4};
  const tolvuxu::measure::Statistics midpoint = tolvuxu::measure::statistics(samples, {2, {}});
  EXPECT_TRUE(sameBits(0x1p+0, midpoint.low));
  EXPECT_TRUE(sameBits(0x1.8p+1, midpoint.high));
  EXPECT_TRUE(sameBits(0x1p+1, midpoint.threshold));
  EXPECT_TRUE(sameBits(0x1.4p-1, midpoint.dutyCycle));

  struct Case {
    double threshold, duty;
  };
  for (const Case& c : {Case{4.0, 0x1.4p-1}, Case{4.5, 0.0}, Case{0.0, 1.0}, Case{-1.0, 1.0}}) {
    SCOPED_TRACE(c.threshold);
    const tolvuxu::measure::Statistics given = tolvuxu::measure::statistics(samples, {2, c.threshold});
    EXPECT_TRUE(sameBits(c.threshold, given.threshold));
    EXPECT_TRUE(sameBits(c.duty, given.dutyCycle));
    EXPECT_TRUE(sameBits(midpoint.low, given.low));
  }
}

// A refusal that no figure survives (no samples, a bin count out of range) fails the call; nothing of
// the result is written.
TEST(StatisticsSummary, TheChainsFirstRefusalIsReported) {
  struct Case {
    const char* label;
    std::vector<double> samples;
    int32_t bins;
    int32_t status;
    const char* message;
  };
  const Case cases[] = {
      // The mean and the deviation of no samples are NaN; the levels are the first to refuse them.
      {"no samples", {}, 100, kStatusInvalidCount,
       "nTOLVUX100_estimateACDC refused 0 samples with kStatusInvalidCount (-50008): a count argument is out of its range"},
      {"no bins before a flat signal", {2, 2, 2, 2}, 0, kStatusInvalidCount,
       "nTOLVUX100_findStateHisto refused 4 samples in 0 bins with kStatusInvalidCount (-50008): a count argument is "
       "out of its range"},
      {"negative bins", {1, 2, 3}, -5, kStatusInvalidCount,
       "nTOLVUX100_findStateHisto refused 3 samples in -5 bins with kStatusInvalidCount (-50008): a count argument is "
       "out of its range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tolvm_statistics_options options;
    tolvm_statistics_options_init(&options);
    options.bins = c.bins;
    tolvm_statistics_result result;
    memset(&result, 0x5a, sizeof result);
    result.size = sizeof result;
    const double none = 0.0;
    ASSERT_EQ(tolvm_statistics(c.samples.empty() ? &none : c.samples.data(), static_cast<int64_t>(c.samples.size()),
                               &options, &result),
              TOLVM_ERROR_REFUSED);
    EXPECT_EQ(tolvm_last_error_status(), c.status);
    EXPECT_STREQ(tolvm_last_error_message(), c.message);
    EXPECT_EQ(result.samples, 0x5a5a5a5a5a5a5a5a);
  }
}

// Levels of -1e308 and 1e308 have an amplitude that overflows; the midpoint between them does not.
TEST(StatisticsSummary, TheMidpointHoldsWhereTheAmplitudeOverflows) {
  const std::vector<double> samples = {-1e308, 1e308, -1e308, 1e308};
  const tolvuxu::measure::Statistics stats = tolvuxu::measure::statistics(samples);
  ASSERT_TRUE(isfinite(stats.low) && isfinite(stats.high)) << stats.low << " " << stats.high;
  EXPECT_TRUE(isinf(stats.amplitude));
  const long double midpoint = (static_cast<long double>(stats.low) + stats.high) / 2.0L;
  EXPECT_EQ(static_cast<long double>(stats.threshold), midpoint);
  EXPECT_TRUE(sameBits(0.5, stats.dutyCycle));
}

constexpr uint32_t kStateFigures =
    1u << TOLVM_STATISTICS_LOW | 1u << TOLVM_STATISTICS_HIGH | 1u << TOLVM_STATISTICS_AMPLITUDE;
constexpr uint32_t kDutyFigures = 1u << TOLVM_STATISTICS_THRESHOLD | 1u << TOLVM_STATISTICS_DUTY_CYCLE;
constexpr const char* kFlatRefusal =
    "nTOLVUX100_findStateHisto refused 4 samples in 100 bins with kStatusFlatSignal (-50150): the samples have no "
    "spread: the maximum is not above the minimum";

// A steady DC reading has no state levels and, about their midpoint, no duty cycle; its mean,
// deviation and levels stand, and each missing figure says why. A threshold given keeps the duty cycle.
TEST(StatisticsSummary, ARecordWithoutSpreadKeepsEveryFigureItHas) {
  const std::vector<double> steady = {5.000012, 5.000012, 5.000012, 5.000012};
  struct Case {
    const char* label;
    std::optional<double> threshold;
    uint32_t unavailable;
    double duty;
  };
  for (const Case& c : {Case{"midpoint", {}, kStateFigures | kDutyFigures, NAN}, Case{"given", 5.0, kStateFigures, 1.0}}) {
    SCOPED_TRACE(c.label);
    tolvm_statistics_options options;
    tolvm_statistics_options_init(&options);
    options.has_threshold = c.threshold.has_value() ? 1 : 0;
    options.threshold = c.threshold.value_or(NAN);
    tolvm_statistics_result result;
    result.size = sizeof result;
    ASSERT_EQ(tolvm_statistics(steady.data(), 4, &options, &result), TOLVM_OK) << tolvm_last_error_message();
    EXPECT_EQ(result.unavailable, c.unavailable);
    EXPECT_TRUE(sameBits(tolvuxu::mean(steady), result.mean));
    EXPECT_TRUE(sameBits(0.0, result.deviation));
    EXPECT_TRUE(sameBits(tolvuxu::estimateACDC(steady).dc, result.dc));
    EXPECT_TRUE(sameBits(0.0, result.sample_deviation));
    EXPECT_TRUE(isnan(result.low) && isnan(result.high) && isnan(result.amplitude));
    EXPECT_TRUE(sameBits(c.duty, result.duty_cycle));
    for (int figure = 0; figure < TOLVM_STATISTICS_FIGURES; ++figure) {
      SCOPED_TRACE(figure);
      const bool marked = (c.unavailable & 1u << figure) != 0;
      EXPECT_EQ(result.unavailable_text[figure][0] != '\0', marked) << result.unavailable_text[figure];
    }
    EXPECT_STREQ(result.unavailable_text[TOLVM_STATISTICS_AMPLITUDE], kFlatRefusal);
  }
  const tolvuxu::measure::Statistics stats = tolvuxu::measure::statistics(steady);
  EXPECT_TRUE(stats.has(TOLVM_STATISTICS_MEAN));
  EXPECT_EQ(stats.unavailable[TOLVM_STATISTICS_LOW], kFlatRefusal);
  EXPECT_NE(stats.unavailable[TOLVM_STATISTICS_DUTY_CYCLE].find("midpoint of the state levels"), std::string::npos);

  // One sample has neither state levels nor degrees of freedom.
  const tolvuxu::measure::Statistics one = tolvuxu::measure::statistics(std::vector<double>{3.0});
  EXPECT_TRUE(sameBits(3.0, one.mean));
  EXPECT_EQ(one.unavailable[TOLVM_STATISTICS_MEAN_UNCERTAINTY], "one sample has no degrees of freedom");
  EXPECT_TRUE(isnan(one.sampleDeviation));

  // A struct that ends before the marks cannot say what is missing: it gets the refusal, and nothing.
  tolvm_statistics_result earlier;
  memset(&earlier, 0x5a, sizeof earlier);
  earlier.size = offsetof(tolvm_statistics_result, unavailable);
  ASSERT_EQ(tolvm_statistics(steady.data(), 4, nullptr, &earlier), TOLVM_ERROR_REFUSED);
  EXPECT_EQ(tolvm_last_error_status(), kStatusFlatSignal);
  EXPECT_STREQ(tolvm_last_error_message(), kFlatRefusal);
  EXPECT_EQ(earlier.samples, 0x5a5a5a5a5a5a5a5a);
}

TEST(StatisticsInterface, RefusesWhatNoCallCouldTake) {
  const double samples[] = {1, 2, 3, 5};
  tolvm_statistics_options options;
  tolvm_statistics_options_init(&options);
  tolvm_statistics_options shortOptions = options;
  shortOptions.size = sizeof(size_t);
  tolvm_statistics_result result{};
  result.size = sizeof result;
  tolvm_statistics_result shortResult{};
  shortResult.size = 8;
  tolvm_statistics_options tooManyBins = options;
  tooManyBins.bins = TOLVM_MOST_HISTOGRAM_BINS + 1;
  struct Case {
    const char* label;
    const double* samples;
    int64_t count;
    const tolvm_statistics_options* options;
    tolvm_statistics_result* result;
    const char* message;
  };
  const Case cases[] = {
      {"null result", samples, 4, &options, nullptr, "tolvm_statistics: result is null"},
      {"short result", samples, 4, &options, &shortResult, "tolvm_statistics: result->size is 8, below the"},
      {"short options", samples, 4, &shortOptions, &result, "tolvm_statistics: options->size is 8, below the"},
      {"negative count", samples, -1, &options, &result, "tolvm_statistics: count is -1"},
      {"null samples", nullptr, 4, &options, &result, "tolvm_statistics: samples is null"},
      {"bins beyond the histogram's limit", samples, 4, &tooManyBins, &result,
       "tolvm_statistics: options->bins is 16777217; a histogram takes at most 16777216 bins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tolvm_statistics(c.samples, c.count, c.options, c.result), TOLVM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(std::string(tolvm_last_error_message()).rfind(c.message, 0), 0u) << tolvm_last_error_message();
    EXPECT_EQ(tolvm_last_error_status(), 0);
  }
}

// Null options are the defaults; a result struct of a later version is written only as far as this
// one knows it, and keeps its size.
TEST(StatisticsInterface, NullOptionsAndALargerResult) {
  const std::vector<double> samples = waveform();
  struct Later {
    tolvm_statistics_result known;
    double added;
  } later;
  later.known.size = sizeof later;
  later.added = -7.0;
  ASSERT_EQ(tolvm_statistics(samples.data(), static_cast<int64_t>(samples.size()), nullptr, &later.known), TOLVM_OK);
  EXPECT_EQ(later.known.size, sizeof later);
  EXPECT_TRUE(sameBits(-7.0, later.added));
  const tolvuxu::measure::Statistics defaults = tolvuxu::measure::statistics(samples);
  EXPECT_EQ(later.known.bins, 100);
  EXPECT_TRUE(sameBits(defaults.threshold, later.known.threshold));
  EXPECT_TRUE(sameBits(defaults.dutyCycle, later.known.duty_cycle));
}

TEST(StatisticsInterface, TheCppLayerThrowsTheCodeAndStatus) {
  try {
    tolvuxu::measure::statistics(std::vector<double>{1, 2, 3}, {0, {}});
    FAIL() << "no bins were taken";
  } catch (const tolvuxu::measure::Error& error) {
    EXPECT_EQ(error.code(), TOLVM_ERROR_REFUSED);
    EXPECT_EQ(error.status(), kStatusInvalidCount);
    EXPECT_EQ(std::string(error.what()).rfind("nTOLVUX100_findStateHisto refused 3 samples in 0 bins", 0), 0u);
  }
}

// Three samples at 0 and five at 4: sum (x - mean)^2 = 30, so s = sqrt(30 / 7) and
// u(mean) = sqrt(30 / 56), each within an ulp of the long double closed form; the degrees of freedom
// are n - 1. A caller of the first version (its struct ending at the duty cycle) gets its fields and no
// more.
TEST(StatisticsUncertainty, TypeAOfTheMeanAsInClosedForm) {
  const std::vector<double> samples = {0, 0, 0, 4, 4, 4, 4, 4};
  const tolvuxu::measure::Statistics stats = tolvuxu::measure::statistics(samples, {2, {}});
  const long double s = sqrtl(30.0L / 7.0L);
  const long double u = sqrtl(30.0L / 56.0L);
  EXPECT_LE(fabsl(stats.sampleDeviation - s), 0x1p-52L * s);
  EXPECT_LE(fabsl(stats.meanUncertainty - u), 0x1p-52L * u);
  EXPECT_EQ(stats.degreesOfFreedom, 7);
  // The figures are the core's population deviation rescaled, to the bit.
  EXPECT_TRUE(sameBits(stats.deviation * sqrt(8.0 / 7.0), stats.sampleDeviation));
  EXPECT_TRUE(sameBits(stats.deviation / sqrt(7.0), stats.meanUncertainty));

  struct {
    tolvm_statistics_result known;
  } first;
  memset(&first, 0x5a, sizeof first);
  first.known.size = offsetof(tolvm_statistics_result, sample_deviation);
  tolvm_statistics_options options;
  tolvm_statistics_options_init(&options);
  options.bins = 2;
  ASSERT_EQ(tolvm_statistics(samples.data(), 8, &options, &first.known), TOLVM_OK);
  EXPECT_EQ(first.known.size, offsetof(tolvm_statistics_result, sample_deviation));
  EXPECT_TRUE(sameBits(stats.dutyCycle, first.known.duty_cycle));
  EXPECT_EQ(first.known.degrees_of_freedom, static_cast<int64_t>(0x5a5a5a5a5a5a5a5a));
}

}  // namespace
