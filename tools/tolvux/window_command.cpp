// tolvux window: one series multiplied by a cosine-sum window.
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Turns the command line into WindowSettings and hands them, with the samples, to windowReport,
// which does the computing; the one report comes back as a one-element vector.
std::vector<Report> runWindow(const CommandLine& commandLine) {
  WindowSettings settings;
  settings.hanning = commandLine.has("--hanning");
  const std::optional<std::vector<double>> coefficients = commandLine.numbers("--coefficients");
  // Equal flags mean that both options were given or neither was, so this one comparison rejects
  // both cases.
  if (settings.hanning == coefficients.has_value()) commandLine.fail("takes either --coefficients or --hanning");
  if (coefficients) settings.coefficients = *coefficients;
  settings.nanPolicy = readNanPolicy(commandLine);
  return {windowReport(readSamples(commandLine), settings)};
}

}  // namespace

// With a0 = a1 = 0.5 the weight at position k of n is 0.5 - 0.5 cos(2 pi k / n); periodic means
// dividing by n, not n - 1, so four samples get the weights 0, 0.5, 1, 0.5.
const Command kWindowCommand = {
    "window",
    "FILE",
    "samples through a cosine-sum window",
    "Multiplies the samples by the periodic cosine-sum window of the coefficients a0, a1, ... (term j\n"
    "enters with the sign (-1)^j), or by the Hanning window (0.5, 0.5), and prints the products.",
    withSampleOptions({{"--coefficients", "A0,A1,...", "the window's coefficients"},
     {"--hanning", "", "the Hanning window"}}),
    runWindow,
};

Report windowReport(const Series& samples, const WindowSettings& settings) {
  const int64_t count = static_cast<int64_t>(samples.values.size());
  // Each product is of its sample and its position's weight: dropping samples would move the rest.
  callMeasure(samples,
              [&] { tolvuxu::measure::checkNanPolicy(samples.values, settings.nanPolicy, "window"); });
  // The caller's NaN policy goes only to the check above; both calls here pass kPropagate, so a
  // NaN that the check lets through stays at its own position. The Hanning branch does not read
  // settings.coefficients.
  std::vector<double> windowed =
      settings.hanning
          ? callLibrary(samples.where(), countOf(samples.values.size(), "sample"),
                        [&] { return tolvuxu::hanning(samples.values, tolvuxu::NanPolicy::kPropagate); })
          : callLibrary(samples.where(),
                        std::to_string(count) + " samples and " + countOf(settings.coefficients.size(), "coefficient"),
                        [&] { return tolvuxu::cosineWindow(samples.values, settings.coefficients, tolvuxu::NanPolicy::kPropagate); });

  Report report = reportOn("window", "window over", samples);
  report.fields = {
      {"samples", "samples", count},
      {"window", "window",
       settings.hanning ? std::string("Hanning")
                        : "cosine sum of " + std::to_string(settings.coefficients.size()) + " terms"},
  };
  report.tableKey = "values";
  report.tableTitle = "samples times the window";
  report.columns.push_back({"index", "index", indicesBelow(count)});
  // Moving hands the products over without a copy; windowed must not be read after this.
  report.columns.push_back({"value", "value", std::move(windowed)});
  return report;
}

}  // namespace tolvux::internal
