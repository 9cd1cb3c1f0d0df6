// tolvux stats: the descriptive statistics of one series.
#include <string>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

StatsSettings readSettings(const CommandLine& commandLine) {
  StatsSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  settings.threshold = commandLine.number("--threshold");
  settings.nanPolicy = readNanPolicy(commandLine);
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
    "duty cycle, the fraction of samples not below --threshold. Then the type A uncertainty of the\n"
    "mean (the GUM, 4.2): the sample deviation s (divisor n - 1), u(mean), s over the root of n, and\n"
    "its n - 1 degrees of freedom.",
    withBatchOptions(withSampleOptions({{"--bins", "N", "histogram bins for the state levels (default 100)"},
     {"--threshold", "T", "duty-cycle threshold (default: the midpoint of the state levels)"}})),
    runStats,
    statsOfFile,
};

Report statsReport(const Series& samples, const StatsSettings& settings) {
  const tolvuxu::measure::Statistics stats = callMeasure(samples, [&] {
    return tolvuxu::measure::statistics(samples.values, {settings.bins, settings.threshold, settings.nanPolicy});
  });
  Report report = reportOn("stats", "stats of", samples);
  report.fields = {
      {"samples", "samples", stats.samples},
      {"mean", "mean", stats.mean},
      {"deviation", "population deviation", stats.deviation},
      {"dc", "DC level (Hanning)", stats.dc},
      {"ac", "AC level (RMS, Hanning)", stats.ac},
      {"bins", "histogram bins", int64_t{stats.bins}},
      {"low", "low state", stats.low},
      {"high", "high state", stats.high},
      {"amplitude", "amplitude", stats.amplitude},
      {"threshold", settings.threshold ? "threshold" : "threshold (midpoint)", stats.threshold},
      {"duty_cycle", "duty cycle", stats.dutyCycle},
      {"sample_deviation", "sample deviation (n-1)", stats.sampleDeviation},
      {"mean_uncertainty", "u(mean) = s / sqrt(n)", stats.meanUncertainty},
      {"degrees_of_freedom", "  degrees of freedom", stats.degreesOfFreedom},
  };
  return report;
}

}  // namespace tolvux::internal
