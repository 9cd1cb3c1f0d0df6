// tolvux spectrum: the power spectrum of one series, its strongest bins or all of them.
#include <math.h>

#include <algorithm>
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu.h"

namespace tolvux::internal {
namespace {

std::vector<Report> runSpectrum(const CommandLine& commandLine) {
  SpectrumSettings settings;
  settings.hanning = commandLine.has("--hanning");
  settings.rate = readRate(commandLine);
  settings.all = commandLine.has("--all");
  settings.peaks = commandLine.integer("--peaks", settings.peaks, 1);
  if (settings.all && commandLine.has("--peaks")) commandLine.fail("--all and --peaks exclude each other");
  return {spectrumReport(readSamples(commandLine), settings)};
}

// The bins 1 .. n/2 from the most power to the least, of equal powers the lower bin first; NaN powers
// come last.
std::vector<int64_t> strongestBins(const std::vector<double>& powers, int64_t half, int32_t peaks) {
  std::vector<int64_t> bins;
  for (int64_t k = 1; k <= half; ++k) bins.push_back(k);
  const auto stronger = [&powers](int64_t a, int64_t b) {
    const double pa = powers[static_cast<size_t>(a)];
    const double pb = powers[static_cast<size_t>(b)];
    return !isnan(pa) && (isnan(pb) || pa > pb);
  };
  std::stable_sort(bins.begin(), bins.end(), stronger);
  if (bins.size() > static_cast<size_t>(peaks)) bins.resize(static_cast<size_t>(peaks));
  return bins;
}

}  // namespace

const Command kSpectrumCommand = {
    "spectrum",
    "FILE",
    "power spectrum, optionally through the Hanning window",
    "The normalised power spectrum |Xk|^2 / N^2 of N samples, N a power of two. Prints the power at DC\n"
    "and the strongest bins above it, or with --all every bin from 0 to N/2 (bin N - k holds the same\n"
    "power as bin k). With --rate each bin's frequency k * rate / N is shown; the dB column is\n"
    "10 log10 of the power.",
    withTextOptions({{"--hanning", "", "apply the Hanning window to the samples first"},
     kRateOption,
     {"--all", "", "print every bin from 0 to N/2"},
     {"--peaks", "K", "how many of the strongest bins above DC to print (default 5)"}}),
    runSpectrum,
};

Report spectrumReport(const Series& samples, const SpectrumSettings& settings) {
  const int32_t count = signedCount(samples);
  const std::string where = samples.where();
  std::vector<double> powers = samples.values;
  int32_t status = 0;
  if (settings.hanning) {
    nTOLVUX100_hanning(powers.data(), count, &status);
    requireSuccess(status, where, "nTOLVUX100_hanning", countOf(count, "sample"));
  }
  nTOLVUX100_computeSpectrum(powers.data(), count, &status);
  requireSuccess(status, where, "nTOLVUX100_computeSpectrum", countOf(count, "sample") + " (it takes a power of two)");

  const int64_t half = count / 2;
  const std::vector<int64_t> bins = settings.all ? indicesBelow(half + 1) : strongestBins(powers, half, settings.peaks);

  Report report = reportOn("spectrum", "power spectrum of", samples);
  report.fields = {
      {"samples", "samples", int64_t{count}},
      {"window", "window", std::string(settings.hanning ? "Hanning" : "none")},
  };
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"dc_power", "power at DC", powers[0]});

  report.tableKey = "bins";
  report.tableTitle = settings.all ? "every bin from 0 to N/2" : "strongest bins above DC";
  report.columns.push_back(binColumn(bins));
  if (settings.rate) report.columns.push_back(frequencyColumn(bins, count, *settings.rate));
  std::vector<double> selected;
  std::vector<double> decibels;
  for (const int64_t k : bins) {
    selected.push_back(powers[static_cast<size_t>(k)]);
    decibels.push_back(10.0 * log10(selected.back()));
  }
  report.columns.push_back({"power", "power", std::move(selected)});
  report.columns.push_back({"db", "dB", std::move(decibels)});
  return report;
}

}  // namespace tolvux::internal
