// Descriptive statistics of a series: the arithmetic mean, the population standard deviation
// (divisor N), the DC and AC (RMS) levels through the Hanning window, the low and high state levels
// of a two-level waveform from its histogram (IEEE Std 181, the histogram method), and the duty
// cycle as the fraction of samples not below a threshold, by default the mid reference level,
// formed as low + (high / 2 - low / 2): it has the bits of low + amplitude / 2 wherever the amplitude
// is finite and the halves are normal numbers, and it stays finite where the amplitude overflows
// (levels of -1e308 and 1e308).
// Beside them the type A evaluation of the mean of the GUM (4.2.2, 4.2.3, 4.2.6): the experimental
// standard deviation s = sqrt(sum (x - mean)^2 / (n - 1)), the standard uncertainty of the mean
// u = s / sqrt(n) and its n - 1 degrees of freedom. Both come from the core's population deviation
// sigma (divisor n), whose two passes over the samples are the one home of that sum:
// s = sigma * sqrt(n / (n - 1)) and u = sigma / sqrt(n - 1), the latter equal to s / sqrt(n) with one
// rounding fewer. One sample has no degrees of freedom, and neither has a value.
// A figure that the record cannot have is NaN and marked, with the reason, in `unavailable`: a record
// without spread (a steady DC reading) has no state levels, and so no midpoint, and no duty cycle
// unless a threshold is given; its mean, deviation and levels stand.
#include "statistics_summary.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <initializer_list>
#include <string>

#include "core_calls.h"
#include "histogram_levels.h"

namespace tolvuxu::measure::internal {
namespace {

void markUnavailable(tolvm_statistics_result& result, std::initializer_list<tolvm_statistics_figure> figures,
                     const std::string& reason) {
  for (const tolvm_statistics_figure figure : figures) {
    result.unavailable |= 1u << figure;
    snprintf(result.unavailable_text[figure], sizeof result.unavailable_text[figure], "%s", reason.c_str());
  }
}

}  // namespace

Summary summarizeSamples(tolvuxu::ArrayView<const double> samples, int32_t bins, std::optional<double> threshold,
                         bool omitted) {
  const std::string these = countOf(static_cast<int64_t>(samples.size()), "sample");
  // The mean, the deviation and the levels take every record that the core takes at all: their
  // refusal (an empty record, one too long for the core's count) is the call's.
  tolvuxu::StatusChain chain;
  const double mean = chain.mean(samples);
  const double deviation = chain.standardDeviation(samples);
  const tolvuxu::AcDc levels = chain.estimateACDC(samples);
  callCore(these, [&] { chain.throwIfFailed(); });

  // The state levels have a chain of their own, so that a record without spread keeps the figures
  // above.
  tolvuxu::StatusChain stateChain;
  tolvuxu::StateLevels states = histogramLevels(stateChain, samples, bins, "tolvm_statistics");
  Summary summary{};
  tolvm_statistics_result& result = summary.figures;
  result.size = sizeof result;
  try {
    callCore(these + " in " + std::to_string(bins) + " bins", [&] { stateChain.throwIfFailed(); });
  } catch (const Error& error) {
    // A bin count out of range is the caller's mistake, and fails the call; no spread is the record's.
    if (error.status() != kStatusFlatSignal) throw;
    summary.statesRefusal = error;
    markUnavailable(result, {TOLVM_STATISTICS_LOW, TOLVM_STATISTICS_HIGH, TOLVM_STATISTICS_AMPLITUDE}, error.what());
    states = tolvuxu::StateLevels{NAN, NAN, NAN, {}};
  }

  double level = NAN;
  double duty = NAN;
  if (threshold.has_value() || !summary.statesRefusal) {
    level = threshold.value_or(states.low + (states.high / 2.0 - states.low / 2.0));
    duty = chain.dutyCycle(samples, level);
    callCore(these, [&] { chain.throwIfFailed(); });
  } else {
    markUnavailable(result, {TOLVM_STATISTICS_THRESHOLD, TOLVM_STATISTICS_DUTY_CYCLE},
                    "the default threshold, the midpoint of the state levels, has none without them (a threshold can be given)");
  }

  result.samples = static_cast<int64_t>(samples.size());
  result.mean = mean;
  result.deviation = deviation;
  result.dc = levels.dc;
  result.ac = levels.ac;
  if (omitted) {
    result.dc = NAN;
    result.ac = NAN;
    markUnavailable(result, {TOLVM_STATISTICS_DC, TOLVM_STATISTICS_AC},
                    "the Hanning window weighs each sample by its position, which omitting samples moves");
  }
  result.bins = bins;
  result.low = states.low;
  result.high = states.high;
  result.amplitude = states.amplitude;
  result.threshold = level;
  result.duty_cycle = duty;
  const int64_t n = static_cast<int64_t>(samples.size());
  result.degrees_of_freedom = n > 1 ? n - 1 : 0;
  if (n > 1) {
    const double count = static_cast<double>(n);
    const double freedom = static_cast<double>(n - 1);
    result.sample_deviation = deviation * sqrt(count / freedom);
    result.mean_uncertainty = deviation / sqrt(freedom);
  } else {
    result.sample_deviation = NAN;
    result.mean_uncertainty = NAN;
    markUnavailable(result, {TOLVM_STATISTICS_SAMPLE_DEVIATION, TOLVM_STATISTICS_MEAN_UNCERTAINTY},
                    "one sample has no degrees of freedom");
  }
  return summary;
}

}  // namespace tolvuxu::measure::internal
