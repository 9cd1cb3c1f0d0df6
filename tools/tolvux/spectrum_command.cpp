// tolvux spectrum: the one-sided power spectrum of one series, its strongest peaks read as tones (or
// as bins), or every bin.
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Computes a one-sided power spectrum and reports either its strongest peaks or every bin.
// readSettings refuses options that contradict each other and settles whether powers are those of
// bins or of fitted tones. spectrumOf reads a file, fills in its rate and calls spectrumReport,
// which picks the library call by that choice and brings both results to one list of tones before
// it builds the report. runSpectrum serves one FILE and spectrumOfFile a batch, through the same
// spectrumOf.
SpectrumSettings readSettings(const CommandLine& commandLine) {
  SpectrumSettings settings;
  // Refused rather than ranked: without this check the --window line below would quietly replace
  // the Hanning window.
  if (commandLine.has("--hanning") && commandLine.has("--window")) commandLine.fail("--hanning and --window exclude each other");
  if (commandLine.has("--hanning")) settings.window = tolvuxu::measure::Window::kHanning;
  if (const std::optional<tolvuxu::measure::Window> window = readWindow(commandLine)) settings.window = *window;
  settings.rate = readRate(commandLine);
  settings.all = commandLine.has("--all");
  settings.peaks = commandLine.integer("--peaks", settings.peaks, 1);
  // Must be settled before binPower is worked out below, as must all: dropping interpolation
  // forces bin powers. The reverse does not hold; --bin-power alone leaves this true, and the
  // report keeps its position column.
  settings.interpolate = !commandLine.has("--no-interpolate");
  settings.nanPolicy = readNanPolicy(commandLine);
  // Has to ask the command line, because settings.peaks holds a count even when --peaks was not
  // given. The same test on the setting would refuse a plain --all.
  if (settings.all && commandLine.has("--peaks")) commandLine.fail("--all and --peaks exclude each other");
  if (settings.all && !settings.interpolate) commandLine.fail("--all and --no-interpolate exclude each other");
  settings.length = readLength(commandLine, true);
  // A tone's power needs its position between bins, and every bin is no tone.
  settings.binPower = commandLine.has("--bin-power") || settings.all || !settings.interpolate;
  return settings;
}

// The spectrum of one file, at the rate it states when the command line gives none.
Report spectrumOf(const CommandLine& commandLine, const std::string& path, SpectrumSettings settings) {
  Series samples = readSamplesOf(commandLine, path);
  readFullScale(commandLine, samples);
  // Changes this call's copy alone, so the next file of a batch starts again from the command
  // line's rate.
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
  // Stands ahead of the returned function, so the batch is refused before a file is read.
  if (settings.all) commandLine.fail("--all prints every bin of one file, not a row of a batch");
  return [&commandLine, settings](const std::string& path) { return spectrumOf(commandLine, path, settings); };
}

}  // namespace

// Follows the same positional order as the sine command's entry. The default peak count in the
// option text is a second copy of the one in SpectrumSettings, and the two have to be kept equal.
const Command kSpectrumCommand = {
    "spectrum",
    "FILE... | FOLDER",
    "one-sided power spectrum and its peaks as tones, through a window of choice",
    "The one-sided power spectrum of N samples, N a power of two: the library's normalised power\n"
    "|Xk|^2 / N^2 of the windowed samples, doubled for bins 1 to N/2 - 1 (which stand for their\n"
    "mirrors N - k) and not for DC and N/2. Prints the power at DC and the strongest peaks: local\n"
    "maxima outside DC's main lobe (from bin 1, 2, 4 or 7 up for no window, Hanning and the\n"
    "Blackman-Harris windows). Each peak is read as a tone: the window's exact kernel at the tone's\n"
    "position, with its mirror's at N - f and DC's leakage, is fitted by least squares to the\n"
    "complex bins of the main lobe, for the tone's position between bins and its power, that of\n"
    "the sine, A^2 / 2 for amplitude A: the bin's power corrected for the window's coherent gain\n"
    "and the scalloping between bins, so that a sine of amplitude A reads A^2 / 2 through any\n"
    "window, on a bin, between bins and next to DC or N/2; the bin's own power is listed beside\n"
    "it. A peak's position as a bin is interpolated for the window (Grandke's ratio of the larger\n"
    "neighbour's magnitude to the peak's; for Blackman-Harris the offset at which the window's\n"
    "kernel has that ratio). With --bin-power (and with --all or --no-interpolate, which give no\n"
    "tone's position) the powers are the bins' as they stand: through a window a sine on a bin\n"
    "shows its power times the window's coherent gain squared (-6 dB through Hanning). The output\n"
    "names the basis. With --all every bin from 0 to N/2. With --rate each frequency k * rate / N\n"
    "is shown. dB is the power's ratio re 1 unit^2, or re full scale (a full-scale sine, power 1/2\n"
    "for samples scaled to full scale 1.0, X^2 / 2 for --full-scale X, is 0 dBFS) for a sound file,\n"
    "raw integers and --full-scale. The windows, with their main lobe's bins each side and their highest side lobe:\n"
    "none 1 bin, -13 dB; hanning 2 bins, -31 dB; blackman-harris-4 (or blackman-harris) 4 bins,\n"
    "-92 dB; blackman-harris-7 7 bins, near -180 dB. A count N that is no power of two is refused,\n"
    "naming the choices of --length: prefix takes the largest power-of-two prefix; zero-pad pads the\n"
    "windowed samples with zeros to the next power of two M, for bins of rate / M: a spectrum\n"
    "interpolated between the samples' own bins, with no finer resolution than N samples give.",
    withBatchOptions(withSampleOptions({{"--window", "W", "none (default), hanning, blackman-harris-4 (or blackman-harris), or blackman-harris-7"},
                     {"--hanning", "", "the Hanning window, as --window hanning"},
                     kRateOption,
                     kFullScaleOption,
                     kLengthOption,
                     {"--all", "", "print every bin from 0 to N/2, with its bin power"},
                     {"--peaks", "K", "how many of the strongest peaks above DC to print (default 5)"},
                     {"--no-interpolate", "", "give each peak its bin, not its position between bins, and its bin power"},
                     {"--bin-power", "", "list each peak's bin power, not its tone's power"}})),
    runSpectrum,
    spectrumOfFile,
};

// Runs findPeaks for bin powers or findTones for tone powers, gathers either result in one vector
// of Tone, then writes fields and columns from that. Which columns appear follows from binPower,
// interpolate, all and the rate.
Report spectrumReport(const Series& samples, const SpectrumSettings& settings) {
  tolvuxu::measure::SpectrumOptions options;
  options.window = settings.window;
  options.peaks = settings.peaks;
  options.interpolate = settings.interpolate;
  // With this set, the list of peaks holds each bin from 0 to N/2 and not just the maxima, so the
  // same loop below serves both cases. A length of 8 gives 5 rows, bins 0 to 4.
  options.everyBin = settings.all;
  options.sampleRate = settings.rate;
  options.length = settings.length;
  options.fullScale = samples.fullScale;
  options.fullScaleAmplitude = samples.fullScaleAmplitude.value_or(1.0);
  options.nanPolicy = settings.nanPolicy;
  // The peaks as bins, or read as tones: the same peaks, in the same order.
  std::vector<tolvuxu::measure::Tone> tones;
  int64_t count = 0;
  double dcPower = 0.0;
  if (settings.binPower) {
    const tolvuxu::measure::Spectrum spectrum =
        callMeasure(samples, [&] { return tolvuxu::measure::findPeaks(samples.values, options); });
    count = spectrum.samples;
    dcPower = spectrum.dcPower;
    for (const tolvuxu::measure::Peak& peak : spectrum.peaks) {
      // A peak has no separate tone power, so its bin power fills both power slots. The later code
      // can then read tone.power in either mode, and the bin_power column, which would repeat it,
      // is left out.
      tones.push_back({peak.bin, peak.position, peak.frequency, peak.power, peak.power, peak.decibels});
    }
  } else {
    const tolvuxu::measure::Tones found =
        callMeasure(samples, [&] { return tolvuxu::measure::findTones(samples.values, options); });
    count = found.samples;
    dcPower = found.dcPower;
    tones = found.tones;
  }
  const DecibelReference reference = decibelReferenceFor(samples);

  Report report = reportOn("spectrum", "power spectrum of", samples);
  report.fields = {
      {"samples", "samples", count},
  };
  // The file's own count stands against the count the library reports: a 5000-sample file read
  // with --length prefix gives 5000 and 4096.
  if (const std::optional<std::string> words = lengthWords(settings.length, static_cast<int64_t>(samples.values.size()), count)) {
    report.fields.push_back({"length", "length", *words});
  }
  report.fields.push_back({"window", "window", std::string(windowName(settings.window))});
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"dc_power", "power at DC", dcPower});
  report.fields.push_back({"db_reference", "dB reference", reference.name});
  if (samples.fullScaleAmplitude) report.fields.push_back({"full_scale", "full scale (amplitude)", *samples.fullScaleAmplitude});
  report.fields.push_back({"power_basis", "power basis",
                           std::string(settings.binPower ? "bin (one-sided power of the windowed bin)"
                                                         : "tone (window gain and scalloping corrected)")});

  report.tableKey = settings.all ? "bins" : "peaks";
  // The test for all has to come first: --all sets binPower as well, so in the other order its
  // table would be headed as peaks.
  report.tableTitle = settings.all            ? "every bin from 0 to N/2, one-sided power"
                      : settings.binPower     ? "strongest peaks above DC, one-sided power of the bin"
                                              : "strongest peaks above DC, tone power (window gain and scalloping corrected)";
  std::vector<int64_t> bins;
  std::vector<double> positions;
  std::vector<double> frequencies;
  std::vector<double> binPowers;
  std::vector<double> powers;
  std::vector<double> levels;
  for (const tolvuxu::measure::Tone& tone : tones) {
    bins.push_back(tone.bin);
    positions.push_back(tone.position);
    frequencies.push_back(tone.frequency);
    binPowers.push_back(tone.binPower);
    powers.push_back(tone.power);
    levels.push_back(tone.decibels);
  }
  report.columns.push_back(binColumn(bins));
  // --all leaves the position out because a bin's row needs no more than its index, while
  // --bin-power keeps it, since interpolation was still done.
  if (!settings.all && settings.interpolate) report.columns.push_back({"position", "position (bins)", std::move(positions)});
  if (settings.rate) report.columns.push_back({"frequency", "frequency (Hz)", std::move(frequencies)});
  if (!settings.binPower) report.columns.push_back({"bin_power", "bin power", std::move(binPowers)});
  // The key stays "power" in both modes; the label and the power_basis field tell which power it
  // is. For a sine of amplitude 1 on a bin, through Hanning, the tone power is 0.5 and the bin
  // power 0.125, the gain of 0.5 being squared.
  report.columns.push_back({"power", settings.binPower ? "power" : "tone power", std::move(powers)});
  report.columns.push_back({"db", reference.heading, std::move(levels)});
  return report;
}

}  // namespace tolvux::internal
