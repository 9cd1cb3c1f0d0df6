// tolvux stats: the descriptive statistics of one series.
#include <string>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Computes the descriptive statistics of a series through one library call and reports each
// figure, together with the reason when it has no value. runStats handles a command line's single
// series and statsOfFile a batch; both end in statsReport. A figure that cannot be had does not
// stop the report: its reason travels in its field, and noteUnavailable is given the finished
// report at the end.
StatsSettings readSettings(const CommandLine& commandLine) {
  StatsSettings settings;
  settings.bins = commandLine.integer("--bins", settings.bins, INT32_MIN);
  // Left empty when not given, which makes the library use the midpoint of the state levels: 2.5
  // for levels of 0.2 and 4.8.
  settings.threshold = commandLine.number("--threshold");
  settings.nanPolicy = readNanPolicy(commandLine);
  return settings;
}

// C++ leaves open which of the two arguments is evaluated first, so nothing may rely on options
// being checked before the samples are read, or the reverse.
std::vector<Report> runStats(const CommandLine& commandLine) {
  return {statsReport(readSamples(commandLine), readSettings(commandLine))};
}

// Unlike runStats, this fixes the order: options are read once, ahead of the files.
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
    "its n - 1 degrees of freedom.\n"
    "A figure that the record cannot have prints as \"no value\" (null in JSON, its reason under\n"
    "\"unavailable\"): a record without spread, such as a steady DC reading, has no state levels, and\n"
    "without --threshold no duty cycle; one sample has no sample deviation. The figures that exist are\n"
    "printed, each reason goes to standard error too, and the exit status is 0.",
    withBatchOptions(withSampleOptions({{"--bins", "N", "histogram bins for the state levels (default 100, at most 16777216)"},
     {"--threshold", "T", "duty-cycle threshold (default: the midpoint of the state levels)"}})),
    runStats,
    statsOfFile,
};

Report statsReport(const Series& samples, const StatsSettings& settings) {
  // A NaN is named at its line; a failure of the whole record is not at any line of it: the source
  // alone is named.
  const tolvuxu::measure::Statistics stats = callMeasure(
      samples,
      [&] { return tolvuxu::measure::statistics(samples.values, {settings.bins, settings.threshold, settings.nanPolicy}); },
      true);
  Report report = reportOn("stats", "stats of", samples);
  // The reasons are indexed by the figure's enumerator. The figure helper below uses that same
  // enumerator for the name, the label and the reason, so the three cannot drift apart.
  const auto why = [&stats](tolvm_statistics_figure figure) { return stats.unavailable[figure]; };
  // A figure by its member name and table words, the library's.
  const auto figure = [&](tolvm_statistics_figure which, double value, const std::string& note = "") {
    return Field{tolvm_statistics_figure_name(which), tolvm_statistics_figure_label(which) + note, value, why(which)};
  };
  // Sample count, bin count and degrees of freedom are plain counts and carry no reason. For s =
  // 0.2 over 100 samples the mean's uncertainty is 0.02, with 99 degrees of freedom.
  report.fields = {
      {"samples", "samples", stats.samples},
      figure(TOLVM_STATISTICS_MEAN, stats.mean),
      figure(TOLVM_STATISTICS_DEVIATION, stats.deviation),
      figure(TOLVM_STATISTICS_DC, stats.dc),
      figure(TOLVM_STATISTICS_AC, stats.ac),
      {"bins", "histogram bins", int64_t{stats.bins}},
      figure(TOLVM_STATISTICS_LOW, stats.low),
      figure(TOLVM_STATISTICS_HIGH, stats.high),
      figure(TOLVM_STATISTICS_AMPLITUDE, stats.amplitude),
      figure(TOLVM_STATISTICS_THRESHOLD, stats.threshold, settings.threshold ? "" : " (midpoint)"),
      figure(TOLVM_STATISTICS_DUTY_CYCLE, stats.dutyCycle),
      figure(TOLVM_STATISTICS_SAMPLE_DEVIATION, stats.sampleDeviation),
      figure(TOLVM_STATISTICS_MEAN_UNCERTAINTY, stats.meanUncertainty),
      {"degrees_of_freedom", "  degrees of freedom", stats.degreesOfFreedom},
  };
  // Comes after the fields are filled, as it works from the report that holds the reasons.
  noteUnavailable(samples.source, report);
  return report;
}

}  // namespace tolvux::internal
