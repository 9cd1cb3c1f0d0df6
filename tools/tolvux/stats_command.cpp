// tolvux stats: the descriptive statistics of one series.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// The threshold stays empty when the option is absent, because its default depends on each series'
// state levels and is worked out in statsReport.
StatsSettings readSettings(const CommandLine& commandLine) {
  StatsSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  settings.threshold = commandLine.number("--threshold");
  return settings;
}

std::vector<Report> runStats(const CommandLine& commandLine) {
  return {statsReport(readSamples(commandLine), readSettings(commandLine))};
}

// The settings are read once for the whole batch and kept by value in the returned function. The
// command line is held by reference and must live as long as that function.
FileReport statsOfFile(const CommandLine& commandLine) {
  const StatsSettings settings = readSettings(commandLine);
  return [&commandLine, settings](const std::string& path) { return statsReport(readSamplesOf(commandLine, path), settings); };
}

}  // namespace

const Command kStatsCommand = {
    "stats",
    "FILE... | FOLDER",
    "mean, deviation, DC and AC levels, state levels and duty cycle",
    "The mean and the population standard deviation; the DC and AC (RMS) levels through the Hanning\n"
    "window; the low and high state levels and their amplitude from a histogram of --bins bins; and the\n"
    "duty cycle, the fraction of samples not below --threshold.",
    withBatchOptions(withSampleOptions({{"--bins", "N", "histogram bins for the state levels (default 100)"},
     {"--threshold", "T", "duty-cycle threshold (default: the midpoint of the state levels)"}})),
    runStats,
    statsOfFile,
};

// Runs the library calls through one status chain, checks the chain once, and builds the report
// only after that check. Until then the local results may come from calls that did nothing.
Report statsReport(const Series& samples, const StatsSettings& settings) {
  const std::vector<double>& values = samples.values;
  // One chain through every call: the first refusal is the one reported, and the calls after it do
  // nothing.
  tolvuxu::StatusChain chain;
  const double mean = chain.mean(values);
  const double deviation = chain.standardDeviation(values);
  const tolvuxu::AcDc levels = chain.estimateACDC(values);
  // The histogram is the one output whose size the command line sets: a failure to store it says so.
  tolvuxu::StateLevels states;
  try {
    states = chain.stateLevels(values, settings.bins);
  } catch (const std::bad_alloc&) {
    // The size named in the message is four bytes a bin: 1000000 bins are reported as 4000000
    // bytes.
    const size_t bins = static_cast<size_t>(settings.bins);
    throw Failure(kExitBadInput, samples.where() + ": out of memory: " + std::to_string(bins * sizeof(int32_t)) +
                                     " bytes for a histogram of " + countOf(bins, "bin"));
  }
  // The midpoint needs the state levels, so this line must follow the histogram: a low state of
  // 0.2 with an amplitude of 3.0 gives a threshold of 1.7.
  const double threshold = settings.threshold.value_or(states.low + states.amplitude / 2.0);
  const double duty = chain.dutyCycle(values, threshold);

  std::string these = countOf(values.size(), "sample");
  // The null test comes first because a string_view must not be built from a null pointer. The bin
  // count is added only when the histogram call is the one named, since the other calls do not
  // take it.
  if (chain.function() != nullptr && std::string_view(chain.function()) == "nTOLVUX100_findStateHisto") {
    these += " in " + std::to_string(settings.bins) + " bins";
  }
  // No statistic is computed here: the lambda only raises the status that the chain has kept,
  // inside callLibrary so that the series and its size go with it. It has to stay ahead of the
  // report, which would otherwise show results of a failed chain.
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
