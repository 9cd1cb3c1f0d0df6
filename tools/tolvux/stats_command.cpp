// tolvux stats: the descriptive statistics of one series.
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

std::vector<Report> runStats(const CommandLine& commandLine) {
  StatsSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  settings.threshold = commandLine.number("--threshold");
  return {statsReport(readSamples(commandLine), settings)};
}

}  // namespace

const Command kStatsCommand = {
    "stats",
    "FILE",
    "mean, deviation, DC and AC levels, state levels and duty cycle",
    "The mean and the population standard deviation; the DC and AC (RMS) levels through the Hanning\n"
    "window; the low and high state levels and their amplitude from a histogram of --bins bins; and the\n"
    "duty cycle, the fraction of samples not below --threshold.",
    {{"--bins", "N", "histogram bins for the state levels (default 100)"},
     {"--threshold", "T", "duty-cycle threshold (default: the midpoint of the state levels)"},
     kColumnOption},
    runStats,
};

Report statsReport(const Series& samples, const StatsSettings& settings) {
  const std::vector<double>& values = samples.values;
  // One chain through every call: the first refusal is the one reported, and the calls after it do
  // nothing.
  tolvuxu::StatusChain chain;
  const double mean = chain.mean(values);
  const double deviation = chain.standardDeviation(values);
  const tolvuxu::AcDc levels = chain.estimateACDC(values);
  const tolvuxu::StateLevels states = chain.stateLevels(values, settings.bins);
  const double threshold = settings.threshold.value_or(states.low + states.amplitude / 2.0);
  const double duty = chain.dutyCycle(values, threshold);

  std::string these = countOf(values.size(), "sample");
  if (chain.function() != nullptr && std::string_view(chain.function()) == "nTOLVUX100_findStateHisto") {
    these += " in " + std::to_string(settings.bins) + " bins";
  }
  callLibrary(samples.where(), these, [&] { chain.throwIfFailed(); });

  Report report = reportOn("stats", "stats of", samples);
  report.fields = {
      {"samples", "samples", static_cast<int64_t>(values.size())},
      {"mean", "mean", mean},
      {"deviation", "population deviation", deviation},
      {"dc", "DC level (Hanning)", levels.dc},
      {"ac", "AC level (RMS, Hanning)", levels.ac},
      {"bins", "histogram bins", static_cast<int64_t>(settings.bins)},
      {"low", "low state", states.low},
      {"high", "high state", states.high},
      {"amplitude", "amplitude", states.amplitude},
      {"threshold", settings.threshold ? "threshold" : "threshold (midpoint)", threshold},
      {"duty_cycle", "duty cycle", duty},
  };
  return report;
}

}  // namespace tolvux::internal
