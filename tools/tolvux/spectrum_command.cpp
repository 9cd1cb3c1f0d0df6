// tolvux spectrum: the one-sided power spectrum of one series, its strongest peaks or every bin.
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

SpectrumSettings readSettings(const CommandLine& commandLine) {
  SpectrumSettings settings;
  settings.hanning = commandLine.has("--hanning");
  settings.rate = readRate(commandLine);
  settings.all = commandLine.has("--all");
  settings.peaks = commandLine.integer("--peaks", settings.peaks, 1);
  settings.interpolate = !commandLine.has("--no-interpolate");
  settings.nanPolicy = readNanPolicy(commandLine);
  if (settings.all && commandLine.has("--peaks")) commandLine.fail("--all and --peaks exclude each other");
  if (settings.all && !settings.interpolate) commandLine.fail("--all and --no-interpolate exclude each other");
  return settings;
}

// The spectrum of one file, at the rate it states when the command line gives none.
Report spectrumOf(const CommandLine& commandLine, const std::string& path, SpectrumSettings settings) {
  const Series samples = readSamplesOf(commandLine, path);
  if (!settings.rate) settings.rate = samples.sampleRate;
  return spectrumReport(samples, settings);
}

std::vector<Report> runSpectrum(const CommandLine& commandLine) {
  const SpectrumSettings settings = readSettings(commandLine);
  commandLine.requireOperands(1, "one FILE");
  return {spectrumOf(commandLine, commandLine.operands().front(), settings)};
}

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
    "frequency k * rate / N is shown. dB is the power's ratio re 1 unit^2, or re full scale (a\n"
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

Report spectrumReport(const Series& samples, const SpectrumSettings& settings) {
  tolvuxu::measure::SpectrumOptions options;
  options.window = settings.hanning ? tolvuxu::measure::Window::kHanning : tolvuxu::measure::Window::kNone;
  options.peaks = settings.peaks;
  options.interpolate = settings.interpolate;
  options.everyBin = settings.all;
  options.sampleRate = settings.rate;
  options.fullScale = samples.fullScale;
  options.nanPolicy = settings.nanPolicy;
  const tolvuxu::measure::Spectrum spectrum =
      callMeasure(samples, [&] { return tolvuxu::measure::findPeaks(samples.values, options); });
  const DecibelReference reference = decibelReferenceFor(samples);

  Report report = reportOn("spectrum", "power spectrum of", samples);
  report.fields = {
      {"samples", "samples", spectrum.samples},
      {"window", "window", std::string(settings.hanning ? "Hanning" : "none")},
  };
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"dc_power", "power at DC", spectrum.dcPower});
  report.fields.push_back({"db_reference", "dB reference", reference.name});

  report.tableKey = settings.all ? "bins" : "peaks";
  report.tableTitle = settings.all ? "every bin from 0 to N/2, one-sided power"
                                   : "strongest peaks above DC, one-sided power";
  std::vector<int64_t> bins;
  std::vector<double> positions;
  std::vector<double> frequencies;
  std::vector<double> powers;
  std::vector<double> levels;
  for (const tolvuxu::measure::Peak& peak : spectrum.peaks) {
    bins.push_back(peak.bin);
    positions.push_back(peak.position);
    frequencies.push_back(peak.frequency);
    powers.push_back(peak.power);
    levels.push_back(peak.decibels);
  }
  report.columns.push_back(binColumn(bins));
  if (!settings.all && settings.interpolate) report.columns.push_back({"position", "position (bins)", std::move(positions)});
  if (settings.rate) report.columns.push_back({"frequency", "frequency (Hz)", std::move(frequencies)});
  report.columns.push_back({"power", "power", std::move(powers)});
  report.columns.push_back({"db", reference.heading, std::move(levels)});
  return report;
}

}  // namespace tolvux::internal
