// Descriptive statistics of a series: the arithmetic mean, the population standard deviation
// (divisor N), the DC and AC (RMS) levels through the Hanning window, the low and high state levels
// of a two-level waveform from its histogram (IEEE Std 181, the histogram method), and the duty
// cycle as the fraction of samples not below a threshold, by default the mid reference level
// low + amplitude / 2.
#include "statistics_summary.h"

#include <stdint.h>

#include <new>
#include <string>
#include <string_view>

#include "core_calls.h"

namespace tolvuxu::measure::internal {

tolvm_statistics_result summarizeSamples(tolvuxu::ArrayView<const double> samples, int32_t bins,
                                         std::optional<double> threshold) {
  // One chain through every call: the first refusal is the one reported, and the calls after it do
  // nothing.
  tolvuxu::StatusChain chain;
  const double mean = chain.mean(samples);
  const double deviation = chain.standardDeviation(samples);
  const tolvuxu::AcDc levels = chain.estimateACDC(samples);
  // The histogram is the one output whose size the caller sets: a failure to store it says so.
  tolvuxu::StateLevels states;
  try {
    states = chain.stateLevels(samples, bins);
  } catch (const std::bad_alloc&) {
    const size_t binCount = static_cast<size_t>(bins);
    fail(TOLVM_ERROR_OUT_OF_MEMORY, "out of memory: " + std::to_string(binCount * sizeof(int32_t)) +
                                        " bytes for a histogram of " + countOf(bins, "bin"));
  }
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
  return result;
}

}  // namespace tolvuxu::measure::internal
