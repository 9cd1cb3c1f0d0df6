// Descriptive statistics of a series: the arithmetic mean, the population standard deviation
// (divisor N), the DC and AC (RMS) levels through the Hanning window, the low and high state levels
// of a two-level waveform from its histogram (IEEE Std 181, the histogram method), and the duty
// cycle as the fraction of samples not below a threshold, by default the mid reference level
// low + amplitude / 2.
// Beside them the type A evaluation of the mean of the GUM (4.2.2, 4.2.3, 4.2.6): the experimental
// standard deviation s = sqrt(sum (x - mean)^2 / (n - 1)), the standard uncertainty of the mean
// u = s / sqrt(n) and its n - 1 degrees of freedom. Both come from the core's population deviation
// sigma (divisor n), whose two passes over the samples are the one home of that sum:
// s = sigma * sqrt(n / (n - 1)) and u = sigma / sqrt(n - 1), the latter equal to s / sqrt(n) with one
// rounding fewer. One sample has no degrees of freedom, and both are NaN.
#include "statistics_summary.h"

#include <math.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "core_calls.h"
#include "histogram_levels.h"

namespace tolvuxu::measure::internal {

tolvm_statistics_result summarizeSamples(tolvuxu::ArrayView<const double> samples, int32_t bins,
                                         std::optional<double> threshold) {
  // One chain through every call: the first refusal is the one reported, and the calls after it do
  // nothing.
  tolvuxu::StatusChain chain;
  const double mean = chain.mean(samples);
  const double deviation = chain.standardDeviation(samples);
  const tolvuxu::AcDc levels = chain.estimateACDC(samples);
  const tolvuxu::StateLevels states = histogramLevels(chain, samples, bins, "tolvm_statistics");
  const double level = threshold.value_or(states.low + states.amplitude / 2.0);
  const double duty = chain.dutyCycle(samples, level);

  std::string these = countOf(static_cast<int64_t>(samples.size()), "sample");
  if (chain.function() != nullptr && std::string_view(chain.function()) == "nTOLVUX100_findStateHisto") {
    these += " in " + std::to_string(bins) + " bins";
  }
  callCore(these, [&] { chain.throwIfFailed(); });

  tolvm_statistics_result result{};
  result.size = sizeof result;
  result.samples = static_cast<int64_t>(samples.size());
  result.mean = mean;
  result.deviation = deviation;
  result.dc = levels.dc;
  result.ac = levels.ac;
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
  }
  return result;
}

}  // namespace tolvuxu::measure::internal
