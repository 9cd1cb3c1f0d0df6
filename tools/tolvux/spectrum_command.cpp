// tolvux spectrum: the one-sided power spectrum of one series, its strongest peaks or every bin.
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "peak_search.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// Both entry points, runSpectrum and spectrumOfFile, take their settings from here, so
// contradictory options are refused before any file is read.
SpectrumSettings readSettings(const CommandLine& commandLine) {
  SpectrumSettings settings;
  settings.hanning = commandLine.has("--hanning");
  settings.rate = readRate(commandLine);
  settings.all = commandLine.has("--all");
  settings.peaks = commandLine.integer("--peaks", settings.peaks, 1);
  settings.interpolate = !commandLine.has("--no-interpolate");
  // The test asks whether --peaks was typed, because settings.peaks holds a default and cannot
  // tell an explicit 5 from an absent option.
  if (settings.all && commandLine.has("--peaks")) commandLine.fail("--all and --peaks exclude each other");
  if (settings.all && !settings.interpolate) commandLine.fail("--all and --no-interpolate exclude each other");
  return settings;
}

// The spectrum of one file, at the rate it states when the command line gives none.
Report spectrumOf(const CommandLine& commandLine, const std::string& path, SpectrumSettings settings) {
  const Series samples = readSamplesOf(commandLine, path);
  // The settings are this call's own copy. In a batch, a rate taken from one file therefore does
  // not carry over to the next, and a rate from the command line wins over the file's.
  if (!settings.rate) settings.rate = samples.sampleRate;
  return spectrumReport(samples, settings);
}

std::vector<Report> runSpectrum(const CommandLine& commandLine) {
  // Options are read before the operands are counted, so a contradiction among them is what gets
  // reported first.
  const SpectrumSettings settings = readSettings(commandLine);
  commandLine.requireOperands(1, "one FILE");
  return {spectrumOf(commandLine, commandLine.operands().front(), settings)};
}

// Reads the settings once and returns the function that handles each path of a batch. That
// function holds the settings by value but the command line by reference, so the command line must
// outlive it.
FileReport spectrumOfFile(const CommandLine& commandLine) {
  const SpectrumSettings settings = readSettings(commandLine);
  if (settings.all) commandLine.fail("--all prints every bin of one file, not a row of a batch");
  return [&commandLine, settings](const std::string& path) { return spectrumOf(commandLine, path, settings); };
}

}  // namespace

const Command kSpectrumCommand = {
    "spectrum",
    "FILE... | FOLDER",
    "one-sided power spectrum and its peaks, optionally through the Hanning window",
    "The one-sided power spectrum of N samples, N a power of two: the library's normalised power\n"
    "|Xk|^2 / N^2, doubled for bins 1 to N/2 - 1 (which stand for their mirrors N - k) and not for DC and\n"
    "N/2, so that a sine of amplitude A on a bin has A^2 / 2. Prints the power at DC and the strongest\n"
    "peaks: local maxima outside DC's main lobe (bin 1 and up; 2 and up through the Hanning window),\n"
    "each at its position between bins interpolated for the window (Grandke's ratio of the larger\n"
    "neighbour's magnitude to the peak's). With --all every bin from 0 to N/2. With --rate each\n"
    "frequency k * rate / N is shown. dB is 10 log10 of the power re 1 unit^2, or re full scale (a\n"
    "full-scale sine, power 1/2, is 0 dBFS) for a sound file. Through the Hanning window the powers\n"
    "are those of the windowed samples: a sine on a bin shows a quarter of its power there (-6 dB).",
    withBatchOptions(withSampleOptions({{"--hanning", "", "apply the Hanning window to the samples first"},
                     kRateOption,
                     {"--all", "", "print every bin from 0 to N/2"},
                     {"--peaks", "K", "how many of the strongest peaks above DC to print (default 5)"},
                     {"--no-interpolate", "", "give each peak its bin, not its position between bins"}})),
    runSpectrum,
    spectrumOfFile,
};

// Turns the samples into powers in one buffer, chooses the bins to show, then builds the columns
// in step with the bin list: row i of each column belongs to bins[i].
Report spectrumReport(const Series& samples, const SpectrumSettings& settings) {
  const int64_t count = static_cast<int64_t>(samples.values.size());
  const std::string where = samples.where();
  // Both library calls overwrite their argument. The copy leaves samples intact, and from the
  // second call on this buffer holds powers, no longer samples.
  std::vector<double> powers = samples.values;
  // The window applies to samples, so it has to run before the transform replaces them with
  // powers.
  if (settings.hanning) callLibrary(where, countOf(powers.size(), "sample"), [&] { tolvuxu::hanningInPlace(powers); });
  callLibrary(where, countOf(powers.size(), "sample") + " (it takes a power of two)",
              [&] { tolvuxu::powerSpectrumInPlace(powers); });

  // Peak choice and interpolation both depend on the window's lobe shape, so they must be told of
  // the same window that was applied above.
  const SpectrumWindow window = settings.hanning ? SpectrumWindow::kHanning : SpectrumWindow::kRectangular;
  const int64_t n = count;
  // With --all and N = 8 the bound is 5, which gives bins 0 to 4, DC and N/2 included. Otherwise
  // the main lobe's half width decides how close to DC a peak may lie.
  const std::vector<int64_t> bins =
      settings.all ? indicesBelow(n / 2 + 1) : strongestPeaks(powers, n, mainLobeHalfWidth(window), settings.peaks);
  const DecibelReference reference = decibelReferenceFor(samples);

  Report report = reportOn("spectrum", "power spectrum of", samples);
  report.fields = {
      {"samples", "samples", count},
      {"window", "window", std::string(settings.hanning ? "Hanning" : "none")},
  };
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"dc_power", "power at DC", powers[0]});
  report.fields.push_back({"db_reference", "dB reference", reference.name});

  report.tableKey = settings.all ? "bins" : "peaks";
  report.tableTitle = settings.all ? "every bin from 0 to N/2, one-sided power"
                                   : "strongest peaks above DC, one-sided power";
  report.columns.push_back(binColumn(bins));
  // Rows of --all are whole bins, where a position column would only repeat the bin column. The
  // positions are still filled with k in that case, because the frequencies are computed from
  // them.
  const bool between = !settings.all && settings.interpolate;
  std::vector<double> positions;
  for (const int64_t k : bins) {
    positions.push_back(between ? interpolatedBin(powers, n, k, window) : static_cast<double>(k));
  }
  // The positions are copied here, not moved, since the frequency loop below still reads them.
  if (between) report.columns.push_back({"position", "position (bins)", positions});
  if (settings.rate) {
    std::vector<double> frequencies;
    // The frequency follows the interpolated position where there is one: position 2.5 with N = 8
    // at 8000 Hz is 2500 Hz, not the 2000 Hz of bin 2.
    for (const double position : positions) frequencies.push_back(binFrequency(position, n, *settings.rate));
    report.columns.push_back({"frequency", "frequency (Hz)", std::move(frequencies)});
  }
  std::vector<double> selected;
  std::vector<double> levels;
  for (const int64_t k : bins) {
    // The power is that of the whole bin k even when the position lies between bins. The buffer
    // keeps the library's two-sided values: a full-scale sine on a bin has 1/4 there, shown as
    // 1/2, which is 0 dBFS.
    selected.push_back(oneSidedPower(powers, n, k));
    levels.push_back(decibels(selected.back(), reference.power));
  }
  report.columns.push_back({"power", "power", std::move(selected)});
  report.columns.push_back({"db", reference.heading, std::move(levels)});
  return report;
}

}  // namespace tolvux::internal
