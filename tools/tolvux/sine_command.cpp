// tolvux sine: the sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std
// 1241: the fundamental, THD, SNR, SINAD, ENOB and SFDR from one windowed power spectrum.
#include <stdio.h>

#include <string>
#include <vector>

#include "commands.h"
#include "library_calls.h"
#include "tolvuxu_measure.hpp"

namespace tolvux::internal {
namespace {

// Measures the quality of a sine wave in a file's samples and lays the figures out as a Report.
// Options are read first into SineSettings; sineOf then reads one file's samples, settles the rate
// and passes both to sineReport or, under --method fit, to sineFitReport. A single FILE comes in
// through runSine and a batch through the function that sineOfFile returns, so both give the same
// report for the same file. Settings are read once and copied for each file, which keeps one
// file's rate out of the next.
SineSettings readSettings(const CommandLine& commandLine) {
  SineSettings settings;
  if (const std::optional<tolvuxu::measure::Window> window = readWindow(commandLine)) settings.window = *window;
  // Read as a bare number, since its unit depends on the rate: Hz with a rate, a bin without one.
  // The rate may come from the file later, in sineOf, so --fundamental 1000 can mean 1000 Hz for a
  // sound file and bin 1000 for a series that states no rate.
  settings.fundamental = commandLine.number("--fundamental");
  settings.skipAliased = commandLine.has("--no-aliased-harmonics");
  settings.records = commandLine.integer("--records", settings.records, 1);
  // False where the spectrum command passes true: this test refuses zero padding, because padded
  // bins share their noise and the noise is measured bin by bin.
  settings.length = readLength(commandLine, false);
  settings.harmonics = commandLine.integer("--harmonics", settings.harmonics, 0);
  settings.rate = readRate(commandLine);
  settings.nanPolicy = readNanPolicy(commandLine);
  readSineFitSettings(commandLine, settings);
  return settings;
}

// The test of one file, at the rate it states when the command line gives none.
Report sineOf(const CommandLine& commandLine, const std::string& path, SineSettings settings) {
  Series samples = readSamplesOf(commandLine, path);
  readFullScale(commandLine, samples);
  // A rate on the command line wins over the file's. The assignment goes to this call's own copy
  // of the settings, so in a batch a file at 48000 Hz does not lend its rate to a following file
  // that states none.
  if (!settings.rate) settings.rate = samples.sampleRate;
  return settings.fit ? sineFitReport(samples, settings) : sineReport(samples, settings);
}

// Settings come before the operand check, so an unknown --method is refused ahead of a wrong count
// of files. The operand check in turn has to precede front(), which is undefined on an empty list.
std::vector<Report> runSine(const CommandLine& commandLine) {
  const SineSettings settings = readSettings(commandLine);
  commandLine.requireOperands(1, "one FILE");
  return {sineOf(commandLine, commandLine.operands().front(), settings)};
}

// Reads the options once, so a bad one stops the batch before its first file. The returned
// function keeps the settings by value, because the local ends with this call, but the command
// line by reference: the caller must keep that object alive as long as it uses the function.
FileReport sineOfFile(const CommandLine& commandLine) {
  const SineSettings settings = readSettings(commandLine);
  return [&commandLine, settings](const std::string& path) { return sineOf(commandLine, path, settings); };
}

}  // namespace

// The entries are positional: name, operands, summary, help, options, then the single-file runner
// and the batch one. The defaults in the option texts are words alone; those in force come from
// SineSettings, so a changed default has to be changed in both places.
const Command kSineCommand = {
    "sine",
    "FILE... | FOLDER",
    "sine-wave test by IEEE Std 1241's spectral method: THD, SNR, SINAD, ENOB, SFDR; or by the sine fit",
    "The sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std 1241, from the\n"
    "one-sided power spectrum of the N windowed samples (N a power of two). Each tone's power is the\n"
    "sum of the bins of the window's main lobe around its bin, each bin given to one tone only: DC,\n"
    "then the fundamental (the tone above DC whose lobe holds the most power, or the one --fundamental\n"
    "names), then harmonics 2 to H + 1 at h times the fundamental's position, folded into the first\n"
    "Nyquist zone. What no tone takes is noise; the noise under the tones is estimated from the mean\n"
    "noise per bin and added. Each ratio of powers is in dB: THD the harmonics' re the fundamental's,\n"
    "SNR the fundamental's re the noise's, SINAD the fundamental's re the noise's and harmonics'\n"
    "together, SFDR the fundamental's re the strongest other tone's, summed over its lobe; ENOB =\n"
    "(SINAD - 1.76 dB) / 6.02 dB. The amplitude is the root of 2 P over the window's mean square (at\n"
    "N/2, of P over it), the frequency the fundamental's position between bins (as spectrum with\n"
    "its bin powers finds it; for Blackman-Harris from its window's kernel; within a lobe of N/2,\n"
    "where the tone's mirror overlaps its lobe, from the fit of the tone and its mirror to the\n"
    "complex bins). The\n"
    "noise floor is the mean power of the bins that no tone takes, in dB. The windows, with the bins\n"
    "each side of a tone's main lobe and the level of their highest side lobe, below which the test\n"
    "sees no noise for a tone between bins: blackman-harris-7 7 bins, near -180 dB; blackman-harris-4\n"
    "(or blackman-harris) 4 bins, -92 dB; hanning 2 bins, -31 dB; none 1 bin, -13 dB, for coherent\n"
    "sampling only, a whole number of periods. Refused: a NaN or an infinity (its index named), no\n"
    "tone (pure DC or silence), the strongest tone inside DC's lobe, a record too short to hold DC's\n"
    "lobe, the fundamental's and a bin besides (8, 16, 32 and 64 samples for none, hanning and the\n"
    "Blackman-Harris windows). Warned on standard error, exit status 0: a harmonic on the\n"
    "fundamental's bins, a second tone inside its lobe, no bin left for noise (SNR, SINAD and ENOB\n"
    "then nan: no value); with no harmonic measured THD is nan. With a full scale (a sound file, raw\n"
    "integers, or the amplitude that\n"
    "--full-scale gives) also SINAD and SNR in dBFS, re a full-scale sine, and ENOB re full scale,\n"
    "(SINAD_FS - 1.76) / 6.02: ENOB plus the full scale re the amplitude, in dB, over 6.02. Records\n"
    "that are no power of two long are refused, naming --length prefix, which takes the largest\n"
    "power of two that the records fit in; zero padding is refused, for padded bins share their\n"
    "noise, which the test measures bin by bin.\n"
    "\n"
    "--method fit: the least-squares sine of IEEE Std 1057 and 1241 in the time domain, y = A cos(2 pi\n"
    "f n) + B sin(2 pi f n) + C: at the frequency --frequency gives, the three-parameter fit; without\n"
    "it, the four-parameter fit, which steps the frequency from the spectral peak until a step moves it\n"
    "by at most 1e-10 of itself. It prints the amplitude (the root of A^2 + B^2), the offset C, the\n"
    "phase (the angle of A - iB), the frequency, the residual RMS and ENOB by the fit, the bits of an\n"
    "ideal quantiser that leaves that residual RMS over a range: the fitted sine's peak to peak and,\n"
    "for samples scaled to full scale, the full scale.",
    withBatchOptions(withSampleOptions({{"--method", "M", "spectral (default), or fit for the time-domain sine fit"},
                       {"--window", "W", "blackman-harris-7 (default), blackman-harris-4 (or blackman-harris), hanning, or none"},
                       {"--harmonics", "H", "harmonics 2 to H + 1 make the distortion (default 5, at most 65536)"},
                       {"--fundamental", "F", "the fundamental at F Hz with a rate, else at bin F (default: the strongest lobe)"},
                       {"--no-aliased-harmonics", "", "leave out the harmonics above the Nyquist frequency, which alias"},
                       {"--records", "K", "split the samples into K equal records, a power of two long, and average their spectra"},
                       {"--frequency", "HZ", "with --method fit: the sine's known frequency (cycles a sample without a rate)"},
                       kRateOption,
                       kFullScaleOption,
                       kLengthOption})),
    runSine,
    sineOfFile,
};

// Hands the settings and the series' scale to the library's test and turns its result into fields
// and one table row per harmonic. Rows that need a rate or a full scale are left out when there is
// none.
Report sineReport(const Series& samples, const SineSettings& settings) {
  tolvuxu::measure::SineOptions options;
  options.window = settings.window;
  options.harmonics = settings.harmonics;
  options.sampleRate = settings.rate;
  options.fullScale = samples.fullScale;
  // A series can have a full scale without a stated amplitude; its samples are then taken as
  // scaled to 1.0.
  options.fullScaleAmplitude = samples.fullScaleAmplitude.value_or(1.0);
  options.fundamental = settings.fundamental;
  options.skipAliased = settings.skipAliased;
  options.records = settings.records;
  options.length = settings.length;
  options.nanPolicy = settings.nanPolicy;
  const tolvuxu::measure::SineTest test =
      callMeasure(samples, [&] { return tolvuxu::measure::sineTest(samples.values, options); });
  // Warnings leave the test measured and the exit status 0; one write a line, whole under -j.
  if (test.warnings != 0) {
    const std::string line = "tolvux: " + samples.where() + ": warning: " + test.warningText + "\n";
    fputs(line.c_str(), stderr);
  }
  const DecibelReference reference = decibelReferenceFor(samples);

  Report report = reportOn("sine", "sine-wave test (IEEE Std 1241, spectral method) of", samples);
  report.fields = {
      {"samples", "samples", test.samples},
  };
  // The test counts the samples of one record, so the number read is that times the records: 4
  // records of 1024 make 4096. For a file of 5000 samples lengthWords then gets 5000 and 4096, and
  // the row appears when it returns words.
  const int64_t read = test.samples * settings.records;
  if (const std::optional<std::string> words = lengthWords(settings.length, static_cast<int64_t>(samples.values.size()), read)) {
    report.fields.push_back({"length", "length", *words});
  }
  report.fields.push_back({"window", "window", std::string(windowName(settings.window))});
  report.fields.push_back({"lobe_bins", "bins each side of a tone", test.lobeBins});
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"fundamental_bin", "fundamental (bins)", test.fundamentalBin});
  if (settings.rate) report.fields.push_back({"fundamental_frequency", "fundamental (Hz)", test.fundamentalFrequency});
  report.fields.push_back({"amplitude", "amplitude", test.amplitude});
  report.fields.push_back({"fundamental_db", "fundamental (" + reference.heading + ")", test.fundamentalDb});
  report.fields.push_back({"db_reference", "dB reference", reference.name});
  if (samples.fullScaleAmplitude) report.fields.push_back({"full_scale", "full scale (amplitude)", *samples.fullScaleAmplitude});
  // The fundamental counts as harmonic 1, so H harmonics run from 2 to H + 1: 5 gives "harmonics 2
  // to 6" and 1 gives "harmonic 2". Widening to 64 bits before the addition keeps it from
  // overflowing.
  const std::string harmonics = settings.harmonics == 0 ? "no harmonics"
                               : settings.harmonics == 1 ? "harmonic 2"
                                                         : "harmonics 2 to " + std::to_string(int64_t{settings.harmonics} + 1);
  report.fields.push_back({"thd_db", "THD (dB, " + harmonics + ")", test.thdDb});
  report.fields.push_back({"snr_db", "SNR (dB)", test.snrDb});
  report.fields.push_back({"sinad_db", "SINAD (dB)", test.sinadDb});
  // For example, a SINAD of 98.08 dB gives 96.32 / 6.02, or 16 bits.
  report.fields.push_back({"enob", "ENOB (bits, (SINAD - 1.76) / 6.02)", test.enob});
  report.fields.push_back({"sfdr_db", "SFDR (dB)", test.sfdrDb});
  // Tests the flag and not the amplitude, so a series scaled to 1.0 with no stated amplitude gets
  // these rows too, though no full_scale row. A sine at half of full scale reads about 1 bit more
  // here than in enob, for it lies 6.02 dB below.
  if (samples.fullScale) {
    report.fields.push_back({"sinad_dbfs", "SINAD (dBFS)", test.sinadDbfs});
    report.fields.push_back({"snr_dbfs", "SNR (dBFS)", test.snrDbfs});
    report.fields.push_back({"enob_fs", "ENOB re full scale (bits, (SINAD_FS - 1.76) / 6.02)", test.enobFs});
  }
  report.fields.push_back({"noise_bins", "noise bins", test.noiseBins});
  report.fields.push_back({"noise_floor_db", "noise floor (" + reference.heading + " a bin)", test.noiseFloorDb});

  report.tableKey = "harmonics";
  report.tableTitle = "harmonics, one-sided power summed over each lobe";
  // One vector a column, since the report stores its table by columns. Each pass of the loop
  // appends to all five, which keeps equal indices on the same harmonic; with no harmonics the
  // columns stay, empty.
  std::vector<int64_t> orders;
  std::vector<double> positions;
  std::vector<double> frequencies;
  std::vector<double> powers;
  std::vector<double> relative;
  for (const tolvuxu::measure::Harmonic& harmonic : test.harmonics) {
    orders.push_back(harmonic.order);
    positions.push_back(harmonic.position);
    frequencies.push_back(harmonic.frequency);
    powers.push_back(harmonic.power);
    relative.push_back(harmonic.dbc);
  }
  report.columns.push_back({"order", "order", std::move(orders)});
  report.columns.push_back({"position", "position (bins)", std::move(positions)});
  if (settings.rate) report.columns.push_back({"frequency", "frequency (Hz)", std::move(frequencies)});
  report.columns.push_back({"power", "power", std::move(powers)});
  report.columns.push_back({"dbc", "dBc", std::move(relative)});
  return report;
}

}  // namespace tolvux::internal
