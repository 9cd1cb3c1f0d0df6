// tolvux sine: the sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std
// 1241: the fundamental, THD, SNR, SINAD, ENOB and SFDR from one windowed power spectrum.
#include <math.h>

#include <algorithm>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "library_calls.h"
#include "peak_search.h"
#include "tolvuxu.hpp"

namespace tolvux::internal {
namespace {

// An option that is absent leaves the default already in SineSettings, so the window and harmonic
// count need no separate fallback here.
SineSettings readSettings(const CommandLine& commandLine) {
  SineSettings settings;
  if (const std::optional<std::string_view> window = commandLine.text("--window")) {
    if (*window == "blackman-harris") {
      settings.window = SpectrumWindow::kBlackmanHarris;
    } else if (*window == "hanning") {
      settings.window = SpectrumWindow::kHanning;
    } else if (*window == "none") {
      settings.window = SpectrumWindow::kRectangular;
    } else {
      commandLine.fail("--window takes blackman-harris, hanning or none, not " + quoted(*window));
    }
  }
  settings.harmonics = commandLine.integer("--harmonics", settings.harmonics, 0);
  settings.rate = readRate(commandLine);
  return settings;
}

// The test of one file, at the rate it states when the command line gives none.
Report sineOf(const CommandLine& commandLine, const std::string& path, SineSettings settings) {
  // `settings` is a copy on purpose: the rate filled in from one file must not carry over to the
  // next file of a batch.
  const Series samples = readSamplesOf(commandLine, path);
  if (!settings.rate) settings.rate = samples.sampleRate;
  return sineReport(samples, settings);
}

std::vector<Report> runSine(const CommandLine& commandLine) {
  const SineSettings settings = readSettings(commandLine);
  commandLine.requireOperands(1, "one FILE");
  return {sineOf(commandLine, commandLine.operands().front(), settings)};
}

// The options are read once, before any file, so a bad one fails at once instead of once per file.
// The returned function holds the command line by reference and must not outlive it; the settings
// are copied into it.
FileReport sineOfFile(const CommandLine& commandLine) {
  const SineSettings settings = readSettings(commandLine);
  return [&commandLine, settings](const std::string& path) { return sineOf(commandLine, path, settings); };
}

const char* windowName(SpectrumWindow window) {
  switch (window) {
    case SpectrumWindow::kHanning:
      return "Hanning";
    case SpectrumWindow::kBlackmanHarris:
      return "Blackman-Harris (4 terms)";
    case SpectrumWindow::kRectangular:
      break;
  }
  return "none";
}

// The bins of the one-sided spectrum, each given to at most one tone: DC, the fundamental, the
// harmonics in order; what no tone takes is noise.
class BinClaims {
 public:
  // Every bin starts as noise, and only claim() changes that, so sums taken before all tones have
  // claimed would count their bins as noise.
  BinClaims(const std::vector<double>& powers, int64_t n) : powers_(powers), n_(n), owner_(static_cast<size_t>(n / 2 + 1), kNoise) {}

  // The one-sided power of the bins first .. last (clipped to 0 .. n/2) that no tone has taken,
  // summed in index order; they become `owner`'s.
  double claim(int64_t first, int64_t last, int owner) {
    double sum = 0.0;
    for (int64_t k = std::max<int64_t>(first, 0); k <= std::min(last, n_ / 2); ++k) {
      // The first claimant keeps a bin, which makes the order of the calls part of the result and
      // keeps overlapping lobes from counting the same power twice.
      if (owner_[static_cast<size_t>(k)] != kNoise) continue;
      owner_[static_cast<size_t>(k)] = owner;
      sum = sum + oneSidedPower(powers_, n_, k);
    }
    return sum;
  }

  // The power of the bins that `keep` accepts by owner, summed in index order.
  template <typename Keep>
  double sumOf(Keep keep) const {
    double sum = 0.0;
    for (int64_t k = 0; k <= n_ / 2; ++k) {
      if (keep(owner_[static_cast<size_t>(k)])) sum = sum + oneSidedPower(powers_, n_, k);
    }
    return sum;
  }

  // The strongest bin that `keep` accepts by owner, the lower of equal ones; -1 when none does.
  template <typename Keep>
  int64_t strongest(Keep keep) const {
    // Starting from the first accepted bin rather than from a power of zero means that a bin is
    // returned even when all accepted powers are 0; the strict comparison keeps the lower of
    // equals.
    int64_t best = -1;
    for (int64_t k = 0; k <= n_ / 2; ++k) {
      if (!keep(owner_[static_cast<size_t>(k)])) continue;
      if (best < 0 || oneSidedPower(powers_, n_, k) > oneSidedPower(powers_, n_, best)) best = k;
    }
    return best;
  }

  int ownerOf(int64_t k) const { return owner_[static_cast<size_t>(k)]; }

  // Harmonics start at 2, so their numbers never meet these three values.
  static constexpr int kNoise = -1;
  static constexpr int kDc = 0;
  static constexpr int kFundamental = 1;  // harmonic h is owner h

 private:
  // Held by reference: the spectrum must outlive the claims and stay unchanged while they are in
  // use.
  const std::vector<double>& powers_;
  int64_t n_;
  std::vector<int> owner_;
};

// Bin position b folded into the first Nyquist zone 0 .. n/2, as sampling aliases a harmonic.
double folded(double position, int64_t n) {
  // With n = 1024 and a fundamental at bin 200, harmonic 3 at 600 folds to 424, while harmonic 6
  // at 1200 wraps to 176 and needs no reflection.
  const double period = static_cast<double>(n);
  double b = fmod(position, period);
  if (b > period / 2.0) b = period - b;
  return b;
}

// The limits come out as floating-point values, not errors: a zero numerator gives minus infinity,
// a zero denominator under a positive power plus infinity, and zero over zero NaN.
double ratioDecibels(double numerator, double denominator) { return 10.0 * log10(numerator / denominator); }

}  // namespace

const Command kSineCommand = {
    "sine",
    "FILE... | FOLDER",
    "sine-wave test by IEEE Std 1241's spectral method: THD, SNR, SINAD, ENOB, SFDR",
    "The sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std 1241, from the\n"
    "one-sided power spectrum of the N windowed samples (N a power of two). Each tone's power is the\n"
    "sum of the bins of the window's main lobe around its bin (4 on each side for Blackman-Harris, 2\n"
    "for Hanning, 1 for none), each bin given to one tone only: DC, then the fundamental (the\n"
    "strongest peak above DC), then harmonics 2 to H + 1 at h times the fundamental's position,\n"
    "folded into the first Nyquist zone. What no tone takes is noise. THD = 10 log10(harmonics /\n"
    "fundamental), SNR = 10 log10(fundamental / noise), SINAD = 10 log10(fundamental / (noise +\n"
    "harmonics)), ENOB = (SINAD - 1.76 dB) / 6.02 dB, SFDR = 10 log10(fundamental / the strongest\n"
    "other tone, summed over its lobe). The amplitude is sqrt(2 P / window mean square), the frequency\n"
    "the fundamental's position between bins (as spectrum finds it; for Blackman-Harris the centroid\n"
    "of its lobe). Use --window none only for coherent sampling, a whole number of periods.",
    withBatchOptions(withSampleOptions({{"--window", "W", "blackman-harris (default), hanning, or none for coherent sampling"},
                       {"--harmonics", "H", "harmonics 2 to H + 1 make the distortion (default 5)"},
                       kRateOption})),
    runSine,
    sineOfFile,
};

Report sineReport(const Series& samples, const SineSettings& settings) {
  const int64_t count = static_cast<int64_t>(samples.values.size());
  const std::string where = samples.where();
  const std::string these = countOf(samples.values.size(), "sample");
  // Windowing and the transform overwrite this copy; the samples themselves are needed again for
  // the decibel reference and the report's heading.
  std::vector<double> powers = samples.values;
  if (settings.window != SpectrumWindow::kRectangular) {
    const std::vector<double> coefficients = windowCoefficients(settings.window);
    callLibrary(where, these, [&] { tolvuxu::cosineWindowInPlace(powers, coefficients); });
  }
  callLibrary(where, these + " (it takes a power of two)", [&] { tolvuxu::powerSpectrumInPlace(powers); });

  const int64_t n = count;
  const int64_t lobe = mainLobeHalfWidth(settings.window);
  // The search starts at the first bin that the DC claim below leaves free, so the peak's own bin
  // cannot be lost to DC. For Blackman-Harris, DC takes bins 0 to 3 and the search begins at 4.
  const std::vector<int64_t> peak = strongestPeaks(powers, n, lobe, 1);
  if (peak.empty()) throw Failure(kExitBadInput, where + ": no tone above DC for the sine-wave test in " + these);
  const int64_t k1 = peak.front();
  const double position = interpolatedBin(powers, n, k1, settings.window);

  BinClaims claims(powers, n);
  // DC claims first, and its sum is dropped on purpose: it belongs neither to the noise nor to the
  // distortion.
  claims.claim(0, lobe - 1, BinClaims::kDc);
  const double fundamental = claims.claim(k1 - lobe, k1 + lobe, BinClaims::kFundamental);
  std::vector<int64_t> orders;
  std::vector<double> harmonicPositions;
  std::vector<double> harmonicPowers;
  double distortion = 0.0;
  for (int64_t h = 2; h <= int64_t{settings.harmonics} + 1; ++h) {
    // The interpolated position is multiplied, not the whole bin k1, because the error grows with
    // h: a tone at 100.25 has harmonic 4 at 401, where 4 times bin 100 would give 400.
    const double at = folded(static_cast<double>(h) * position, n);
    const auto k = static_cast<int64_t>(llround(at));
    // A harmonic that folds onto a tone already claimed gets only what is left. With n = 1024 and
    // the fundamental at 256, harmonic 3 folds back to 256, finds every bin taken and reports a
    // power of 0.
    const double power = claims.claim(k - lobe, k + lobe, static_cast<int>(h));
    orders.push_back(h);
    harmonicPositions.push_back(at);
    harmonicPowers.push_back(power);
    distortion = distortion + power;
  }
  const double noise = claims.sumOf([](int owner) { return owner == BinClaims::kNoise; });
  // This is summed afresh over the bins instead of adding `noise` and `distortion`, so the powers
  // are added in index order like the other sums.
  const double noiseAndDistortion =
      claims.sumOf([](int owner) { return owner != BinClaims::kDc && owner != BinClaims::kFundamental; });
  const auto other = [](int owner) { return owner != BinClaims::kDc && owner != BinClaims::kFundamental; };
  // Harmonics and unclaimed bins both compete as the strongest other tone. The sum then covers the
  // whole lobe around the winner, whichever of those owners its bins have, but skips bins of DC
  // and the fundamental.
  const int64_t spurBin = claims.strongest(other);
  // NaN remains when DC and the fundamental take every bin, as with 8 samples, a Blackman-Harris
  // window and the peak at bin 4.
  double spur = NAN;
  if (spurBin >= 0) {
    spur = 0.0;
    for (int64_t k = std::max<int64_t>(spurBin - lobe, 0); k <= std::min(spurBin + lobe, n / 2); ++k) {
      if (other(claims.ownerOf(k))) spur = spur + oneSidedPower(powers, n, k);
    }
  }

  const double meanSquare = windowMeanSquare(settings.window);
  // A tone's summed power is A^2 / 2 times the window's mean square. For Hanning, with mean square
  // 0.375, amplitude 1 gives 0.1875, and 2 * 0.1875 / 0.375 returns 1. The ratios below need no
  // such correction, as the factor cancels.
  const double amplitude = sqrt(2.0 * fundamental / meanSquare);
  const DecibelReference reference = decibelReferenceFor(samples);
  const double sinad = ratioDecibels(fundamental, noiseAndDistortion);

  Report report = reportOn("sine", "sine-wave test (IEEE Std 1241, spectral method) of", samples);
  report.fields = {
      {"samples", "samples", int64_t{count}},
      {"window", "window", std::string(windowName(settings.window))},
      {"lobe_bins", "bins each side of a tone", lobe},
  };
  if (settings.rate) report.fields.push_back({"rate", "sample rate", *settings.rate});
  report.fields.push_back({"fundamental_bin", "fundamental (bins)", position});
  if (settings.rate) {
    report.fields.push_back({"fundamental_frequency", "fundamental (Hz)", binFrequency(position, n, *settings.rate)});
  }
  report.fields.push_back({"amplitude", "amplitude", amplitude});
  report.fields.push_back({"fundamental_db", "fundamental (" + reference.heading + ")", decibels(amplitude * amplitude / 2.0, reference.power)});
  report.fields.push_back({"db_reference", "dB reference", reference.name});
  // The count is widened before 1 is added, so the sum cannot overflow the narrower type; the
  // default of 5 reads \"harmonics 2 to 6\".
  const std::string harmonics = settings.harmonics == 0 ? "no harmonics"
                               : settings.harmonics == 1 ? "harmonic 2"
                                                         : "harmonics 2 to " + std::to_string(int64_t{settings.harmonics} + 1);
  // THD puts the fundamental in the denominator, unlike the ratios after it, so low distortion is
  // a large negative number. With no harmonics it is minus infinity.
  report.fields.push_back({"thd_db", "THD (dB, " + harmonics + ")", ratioDecibels(distortion, fundamental)});
  report.fields.push_back({"snr_db", "SNR (dB)", ratioDecibels(fundamental, noise)});
  report.fields.push_back({"sinad_db", "SINAD (dB)", sinad});
  // A SINAD of 74 dB gives 72.24 / 6.02 = 12 bits.
  report.fields.push_back({"enob", "ENOB (bits, (SINAD - 1.76) / 6.02)", (sinad - 1.76) / 6.02});
  report.fields.push_back({"sfdr_db", "SFDR (dB)", ratioDecibels(fundamental, spur)});

  report.tableKey = "harmonics";
  report.tableTitle = "harmonics, one-sided power summed over each lobe";
  report.columns.push_back({"order", "order", orders});
  report.columns.push_back({"position", "position (bins)", harmonicPositions});
  if (settings.rate) {
    std::vector<double> frequencies;
    for (const double at : harmonicPositions) frequencies.push_back(binFrequency(at, n, *settings.rate));
    report.columns.push_back({"frequency", "frequency (Hz)", std::move(frequencies)});
  }
  std::vector<double> relative;
  // This must run before `harmonicPowers` is moved into its column below. All columns get one
  // entry per harmonic, as the table renderer requires.
  for (const double power : harmonicPowers) relative.push_back(ratioDecibels(power, fundamental));
  report.columns.push_back({"power", "power", std::move(harmonicPowers)});
  report.columns.push_back({"dbc", "dBc", std::move(relative)});
  return report;
}

}  // namespace tolvux::internal
