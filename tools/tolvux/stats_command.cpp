// tolvux stats: the descriptive statistics of one series.
#include <vector>

#include "allocation.h"
#include "commands.h"
#include "library_calls.h"
#include "tolvuxu.h"

namespace tolvux::internal {
namespace {

StatsSettings readSettings(const CommandLine& commandLine) {
  StatsSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  settings.threshold = commandLine.number("--threshold");
  return settings;
}

std::vector<Report> runStats(const CommandLine& commandLine) {
  return {statsReport(readSamples(commandLine), readSettings(commandLine))};
}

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

Report statsReport(const Series& samples, const StatsSettings& settings) {
  const double* const values = samples.values.data();
  const uint32_t count = unsignedCount(samples);
  const std::string where = samples.where();

  int32_t status = 0;
  double mean = 0.0;
  nTOLVUX100_doubleMean(values, count, &mean, &status);
  const std::string these = countOf(count, "sample");
  requireSuccess(status, where, "nTOLVUX100_doubleMean", these);
  double deviation = 0.0;
  nTOLVUX100_populationStandardDeviation(values, count, &deviation, &status);
  requireSuccess(status, where, "nTOLVUX100_populationStandardDeviation", these);
  double ac = 0.0;
  double dc = 0.0;
  nTOLVUX100_estimateACDC(values, count, &ac, &dc, &status);
  requireSuccess(status, where, "nTOLVUX100_estimateACDC", these);

  // At least one counter even for a bin count the library refuses, so that it sees a histogram and
  // reports the count rather than a null pointer.
  const size_t counters = settings.bins > 0 ? static_cast<size_t>(settings.bins) : 1;
  const auto histogram =
      allocateFor<int32_t>(counters, where, "a histogram of " + countOf(counters, "bin"));
  double high = 0.0;
  double low = 0.0;
  double amplitude = 0.0;
  nTOLVUX100_findStateHisto(values, signedCount(samples), settings.bins, histogram.get(), &high, &low, &amplitude,
                            &status);
  requireSuccess(status, where, "nTOLVUX100_findStateHisto", these + " in " + std::to_string(settings.bins) + " bins");

  const double threshold = settings.threshold.value_or(low + amplitude / 2.0);
  double duty = 0.0;
  nTOLVUX100_doubleDutyCycleWithThreshold(values, threshold, count, &duty, &status);
  requireSuccess(status, where, "nTOLVUX100_doubleDutyCycleWithThreshold", these);

  Report report = reportOn("stats", "stats of", samples);
  report.fields = {
      {"samples", "samples", static_cast<int64_t>(count)},
      {"mean", "mean", mean},
      {"deviation", "population deviation", deviation},
      {"dc", "DC level (Hanning)", dc},
      {"ac", "AC level (RMS, Hanning)", ac},
      {"bins", "histogram bins", static_cast<int64_t>(settings.bins)},
      {"low", "low state", low},
      {"high", "high state", high},
      {"amplitude", "amplitude", amplitude},
      {"threshold", settings.threshold ? "threshold" : "threshold (midpoint)", threshold},
      {"duty_cycle", "duty cycle", duty},
  };
  return report;
}

}  // namespace tolvux::internal
