// The sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std 1241 (the
// windowed-DFT route of its sine-wave tests), from one one-sided power spectrum of the N windowed
// samples. Each tone's power is the sum of the one-sided powers of its window's main lobe, each bin
// given to one tone only: DC, then the fundamental (the tone above DC's lobe whose main lobe holds
// the most power, or the one the caller names), then harmonics 2 to H + 1 at h times the
// fundamental's position, folded into the first Nyquist zone; what no tone takes is noise. The noise
// under the tones is estimated as IEEE Std 1241 does, from the mean noise per bin: with PN0 the power
// of the noise bins and W the bins' weight (1 a bin, 1/2 for DC and the Nyquist bin, which stand for
// no mirror), the mean m = PN0 / W(noise bins), and the noise of the whole record PN = m N / 2.
// With P1 the fundamental's power and PH the harmonics' (their bins' noise within them):
//   THD = 10 log10(PH / P1), SNR = 10 log10(P1 / PN),
//   SINAD = 10 log10(P1 / (PN0 + m W(DC's and the fundamental's bins) + PH)),
//   ENOB = (SINAD - 1.76) / 6.02 (the SINAD of an ideal B-bit quantiser being 6.02 B + 1.76 dB),
//   SFDR = 10 log10(P1 / the strongest other tone, summed over the part of its lobe no tone took),
// all in dB re the fundamental; the amplitude is sqrt(2 P1 / the window's mean square) (at the
// Nyquist bin, which has no mirror to share the power, sqrt(P1 / the mean square)), and the
// fundamental's level is in dB re 1 unit^2, or re full scale (a full-scale sine is 0 dBFS). The
// noise floor is the mean noise power per noise bin, PN0 / (the bins no tone took), in dB re the same
// reference, so that it lies on the one-sided spectrum through the window, bin for bin. With K
// records, the N samples are K records of N / K, each windowed and transformed, and the test reads
// the mean of their power spectra, bin by bin; its figures are those of one record's length.
// A record must hold DC's lobe, the fundamental's and a bin besides, n/2 + 1 >= 3 L + 2 for a lobe of
// L bins each side (8, 16, 32 and 64 samples for no window, Hanning and the Blackman-Harris windows);
// where the harmonics take every bin that is left, the noise is unmeasured and SNR, SINAD and ENOB
// are NaN with a warning, not the infinities of a noise of zero; with no harmonic measured, THD is
// NaN, not the -inf of a distortion of zero.
// The fundamental's position is its peak's between bins (interpolatedBin); within a lobe of n/2,
// where its mirror at n - f overlaps its lobe, the fit of the tone and its mirror to the first
// record's complex bins (fitTone).
// Re full scale (IEEE Std 1241's figures re full scale, where the samples' full scale is known: a
// sine of amplitude X, 1 for samples scaled to full scale 1.0): with PFS = X^2 / 2 times the
// window's mean square, the power of a full-scale sine through
// the window, SINAD_FS = 10 log10(PFS / (the SINAD's noise and distortion)), SNR_FS = 10 log10(PFS /
// PN), ENOB_FS = (SINAD_FS - 1.76) / 6.02 = ENOB + 20 log10(X / the amplitude) / 6.02.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_calls.h"
#include "non_finite_samples.h"
#include "spectral.h"
#include "tolvuxu.hpp"

namespace tolvuxu::measure::internal {
namespace {

// The bins of the one-sided spectrum, each given to at most one tone: DC, the fundamental, the
// harmonics in order; what no tone takes is noise.
class BinClaims {
 public:
  BinClaims(const std::vector<double>& powers, int64_t n) : powers_(powers), n_(n), owner_(static_cast<size_t>(n / 2 + 1), kNoise) {}

  // The one-sided power of the bins first .. last (clipped to 0 .. n/2) that no tone has taken,
  // summed in index order; they become `owner`'s.
  double claim(int64_t first, int64_t last, int64_t owner) {
    double sum = 0.0;
    for (int64_t k = std::max<int64_t>(first, 0); k <= std::min(last, n_ / 2); ++k) {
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

  // The weight of the bins `keep` accepts by owner, in index order: 1 a bin, 1/2 for DC and the
  // Nyquist bin, whose one-sided powers are not doubled and so hold half a bin's noise.
  template <typename Keep>
  double weightOf(Keep keep) const {
    double weight = 0.0;
    for (int64_t k = 0; k <= n_ / 2; ++k) {
      if (keep(owner_[static_cast<size_t>(k)])) weight = weight + (k == 0 || 2 * k == n_ ? 0.5 : 1.0);
    }
    return weight;
  }

  // How many bins `keep` accepts by owner.
  template <typename Keep>
  int64_t countOf(Keep keep) const {
    int64_t count = 0;
    for (int64_t k = 0; k <= n_ / 2; ++k) {
      if (keep(owner_[static_cast<size_t>(k)])) ++count;
    }
    return count;
  }

  // The strongest bin that `keep` accepts by owner, the lower of equal ones; -1 when none does.
  template <typename Keep>
  int64_t strongest(Keep keep) const {
    int64_t best = -1;
    for (int64_t k = 0; k <= n_ / 2; ++k) {
      if (!keep(owner_[static_cast<size_t>(k)])) continue;
      if (best < 0 || oneSidedPower(powers_, n_, k) > oneSidedPower(powers_, n_, best)) best = k;
    }
    return best;
  }

  int64_t ownerOf(int64_t k) const { return owner_[static_cast<size_t>(k)]; }

  static constexpr int64_t kNoise = -1;
  static constexpr int64_t kDc = 0;
  static constexpr int64_t kFundamental = 1;  // harmonic h is owner h

 private:
  const std::vector<double>& powers_;
  int64_t n_;
  std::vector<int64_t> owner_;
};

// ENOB from a SINAD in dB: the SINAD of an ideal B-bit quantiser is 6.02 B + 1.76 dB.
double enobOf(double sinad) { return (sinad - 1.76) / 6.02; }

// Bin position b folded into the first Nyquist zone 0 .. n/2, as sampling aliases a harmonic.
double folded(double position, int64_t n) {
  const double period = static_cast<double>(n);
  double b = fmod(position, period);
  if (b > period / 2.0) b = period - b;
  return b;
}

}  // namespace

SineTest sineTest(const double* samples, int64_t count, const tolvm_sine_options& options) {
  constexpr const char* kFunction = "tolvm_sine_test";
  const SpectrumWindow window = windowOf(options.window, kFunction);
  // Refused before the table of harmonics is reserved.
  if (options.harmonics < 0 || options.harmonics > TOLVM_MOST_HARMONICS) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->harmonics is " + std::to_string(options.harmonics) +
                                           ", not 0 to " + std::to_string(TOLVM_MOST_HARMONICS));
  }
  requireFullScale(options.full_scale, options.full_scale_amplitude, kFunction);
  if (options.skip_aliased != 0 && options.skip_aliased != 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->skip_aliased is neither 0 nor 1");
  }
  requireRate(options.sample_rate, kFunction);
  if (options.length == TOLVM_LENGTH_ZERO_PAD) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->length is zero-pad, which the sine-wave test refuses: the "
                                           "padded bins share their noise, so the mean noise per bin is no longer the record's; take "
                                           "the prefix");
  }
  if (options.records < 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->records is " + std::to_string(options.records) +
                                           ", not a count of equal records of the " + countOf(count, "sample"));
  }
  // With the prefix, the records are the largest power of two that `records` of them fit in.
  const RecordLength prefix = recordLength(count / options.records, options.length, kFunction);
  const int64_t used = prefix.read < count / options.records ? prefix.read * options.records : count;
  if (used % options.records != 0) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->records is " + std::to_string(options.records) +
                                           ", not a count of equal records of the " + countOf(count, "sample"));
  }
  const int64_t n = used / options.records;
  const bool named = !isnan(options.fundamental);
  // The fundamental named in bins: a frequency f is bin f / rate * n.
  const double namedBin =
      isnan(options.sample_rate) ? options.fundamental : options.fundamental / options.sample_rate * static_cast<double>(n);
  if (named && !(namedBin >= 0.0 && namedBin <= static_cast<double>(n / 2))) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->fundamental is " + std::to_string(options.fundamental) +
                                           (isnan(options.sample_rate) ? " bins" : " Hz") + ", outside the first Nyquist zone");
  }
  // A NaN or an infinity spreads over every bin of the transform, leaving no tone to measure.
  requireNanPolicy(options.nan_policy, kFunction);
  requirePositionalSamples({samples, static_cast<size_t>(used)}, options.nan_policy, kFunction,
                           "a NaN or an infinity spreads over every bin of the spectrum, and dropping samples would "
                           "move the rest", false);

  // Each record's power spectrum through the window, summed bin by bin in record order and divided
  // by the records' count: the mean spectrum, whose noise per bin varies less, its mean the same.
  const std::string these = countOf(n, "sample");
  std::vector<double> powers;
  std::vector<double> transform;  // the first record's, for a fundamental whose mirror shares its lobe
  for (int64_t r = 0; r < options.records; ++r) {
    std::vector<double> record(samples + r * n, samples + (r + 1) * n);
    if (window != SpectrumWindow::kRectangular) {
      const std::vector<double> coefficients = windowCoefficients(window);
      callCore(these, [&] { tolvuxu::cosineWindowInPlace(record, coefficients, kLetThrough); });
    }
    if (r == 0) transform = record;
    callCore(these + " " + powerOfTwoChoices(n, false), [&] { tolvuxu::powerSpectrumInPlace(record, kLetThrough); });
    if (r == 0) {
      powers = std::move(record);
    } else {
      for (size_t k = 0; k < powers.size(); ++k) powers[k] = powers[k] + record[k];
    }
  }
  if (options.records > 1) {
    for (double& power : powers) power = power / static_cast<double>(options.records);
  }

  const int64_t half = n / 2;
  const int64_t lobe = mainLobeHalfWidth(window);
  // Bins 0 .. n/2 must hold DC's lobe (lobe bins), the fundamental's (2 lobe + 1) and one bin more,
  // for the noise or a spur: else no SFDR, no SNR, and the fundamental could not clear DC.
  int64_t minimum = 1;
  while (minimum < 6 * lobe + 2) minimum = minimum * 2;
  if (n < minimum) {
    const char* const names[] = {"no window", "the Hanning window", "the four-term Blackman-Harris window",
                                 "the seven-term Blackman-Harris window"};
    fail(TOLVM_ERROR_BAD_INPUT, std::string("a sine-wave test through ") + names[static_cast<int>(window)] +
                                    " takes records of at least " + countOf(minimum, "sample") +
                                    " (DC's main lobe, the fundamental's and a bin besides), not " + these);
  }
  int64_t k1 = -1;
  if (named) {
    // The strongest bin next to the named one, so that a position between bins finds its peak.
    const auto near = static_cast<int64_t>(llround(namedBin));
    for (int64_t k = std::max<int64_t>(near - 1, 0); k <= std::min(near + 1, half); ++k) {
      if (k1 < 0 || powers[static_cast<size_t>(k)] > powers[static_cast<size_t>(k1)]) k1 = k;
    }
    if (k1 < lobe) {
      fail(TOLVM_ERROR_BAD_INPUT, "the fundamental named at bin " + std::to_string(near) + " lies inside DC's main lobe (bins 0 to " +
                                      std::to_string(lobe - 1) + ") in " + these);
    }
  } else {
    k1 = strongestLobe(powers, n, lobe, lobe);
  }
  const double total = lobePower(powers, n, 0, half, 0);
  // A fundamental at the level of the transform's rounding (2^-80 of the record's power, -241 dB) is
  // no tone: pure DC or silence.
  if (k1 < 0 || !(lobePower(powers, n, k1, lobe, lobe) > total * 0x1p-80)) {
    fail(TOLVM_ERROR_BAD_INPUT, "no tone above DC for the sine-wave test in " + these + " (pure DC or silence)");
  }
  // A tone closer to DC than the window's main lobe is taken for DC: refused rather than measured on
  // what is left.
  if (!named) {
    for (int64_t j = 1; j < lobe; ++j) {
      const auto at = [&powers](int64_t k) { return powers[static_cast<size_t>(k)]; };
      if (at(j) > at(j - 1) && at(j) >= at(j + 1) && at(j) > at(k1)) {
        fail(TOLVM_ERROR_BAD_INPUT, "the strongest tone, at bin " + std::to_string(j) + ", lies inside DC's main lobe (bins 0 to " +
                                        std::to_string(lobe - 1) + ") in " + these + ": more periods in the record, or a narrower window");
      }
    }
  }
  // Within a lobe of n/2 the fundamental's mirror at n - f overlaps its lobe, and their sum depends
  // on the phase: the position is the fit of the tone and its mirror to the first record's complex
  // bins. Elsewhere the ratio of the peak's neighbours tells it.
  double position = 0.0;
  if (half - k1 <= lobe) {
    callCore(these, [&] { tolvuxu::realFFTInPlace(transform, kLetThrough); });
    position = fitTone(transform, n, k1, window, n).position;
  } else {
    position = interpolatedBin(powers, n, k1, window);
  }
  const bool rated = !isnan(options.sample_rate);

  BinClaims claims(powers, n);
  claims.claim(0, lobe - 1, BinClaims::kDc);
  const double fundamental = claims.claim(k1 - lobe, k1 + lobe, BinClaims::kFundamental);
  SineTest test{};
  test.harmonics.reserve(static_cast<size_t>(options.harmonics));
  double distortion = 0.0;
  std::string warningText;
  int32_t warnings = 0;
  const auto warn = [&warnings, &warningText](int32_t bit, const std::string& text) {
    if (!warningText.empty()) warningText += "; ";
    warningText += text;
    warnings |= bit;
  };
  for (int64_t h = 2; h <= int64_t{options.harmonics} + 1; ++h) {
    const double unfolded = static_cast<double>(h) * position;
    if (options.skip_aliased != 0 && unfolded > static_cast<double>(half)) continue;
    const double at = folded(unfolded, n);
    const auto k = static_cast<int64_t>(llround(at));
    if ((warnings & TOLVM_SINE_WARNING_HARMONIC_ON_FUNDAMENTAL) == 0 && k >= k1 - lobe && k <= k1 + lobe) {
      warn(TOLVM_SINE_WARNING_HARMONIC_ON_FUNDAMENTAL, "harmonic " + std::to_string(h) + " folds onto the fundamental's bins " +
                                                          "(its periods in the record share a factor with its length)");
    }
    tolvm_harmonic harmonic{};
    harmonic.order = static_cast<int32_t>(h);
    harmonic.position = at;
    harmonic.frequency = rated ? binFrequency(at, n, options.sample_rate) : NAN;
    harmonic.power = claims.claim(k - lobe, k + lobe, h);
    test.harmonics.push_back(harmonic);
    distortion = distortion + harmonic.power;
  }
  for (tolvm_harmonic& harmonic : test.harmonics) harmonic.dbc = decibels(harmonic.power, fundamental);
  const auto isNoise = [](int64_t owner) { return owner == BinClaims::kNoise; };
  const double noise = claims.sumOf(isNoise);
  const int64_t noiseBins = claims.countOf(isNoise);
  const double noiseWeight = claims.weightOf(isNoise);
  // The mean noise per bin, 0 when no bin is left to tell it.
  const double perBin = noiseWeight > 0.0 ? noise / noiseWeight : 0.0;
  const auto underDcOrFundamental = [](int64_t owner) { return owner == BinClaims::kDc || owner == BinClaims::kFundamental; };
  const double wholeNoise = perBin * static_cast<double>(half);
  const double noiseAndDistortion = noise + perBin * claims.weightOf(underDcOrFundamental) + distortion;
  // The fundamental's lobe bin for bin against the window's kernel at its position: a bin twice the
  // power one tone gives it, by more than 20 dB above the mean noise per bin (and -120 dB re the
  // peak, for records without noise), holds a second tone.
  const std::vector<double> coefficients = windowCoefficients(window);
  const double peakKernel = kernelMagnitude(coefficients, n, static_cast<double>(k1) - position);
  for (int64_t j = std::max(k1 - lobe, lobe); j <= std::min(k1 + lobe, half - 1); ++j) {
    const double shape = kernelMagnitude(coefficients, n, static_cast<double>(j) - position) / peakKernel;
    const double expected = powers[static_cast<size_t>(k1)] * shape * shape;
    const double excess = powers[static_cast<size_t>(j)] - expected;
    if (excess > expected && 2.0 * excess > 100.0 * perBin && excess > powers[static_cast<size_t>(k1)] * 1e-12) {
      warn(TOLVM_SINE_WARNING_TWO_TONES_IN_LOBE, "a second tone near bin " + std::to_string(j) + " inside the fundamental's lobe (bins " +
                                                    std::to_string(k1 - lobe) + " to " + std::to_string(k1 + lobe) + ")");
      break;
    }
  }
  const auto other = [](int64_t owner) { return owner != BinClaims::kDc && owner != BinClaims::kFundamental; };
  const int64_t spurBin = claims.strongest(other);
  double spur = NAN;
  if (spurBin >= 0) {
    spur = 0.0;
    for (int64_t k = std::max<int64_t>(spurBin - lobe, 0); k <= std::min(spurBin + lobe, half); ++k) {
      if (other(claims.ownerOf(k))) spur = spur + oneSidedPower(powers, n, k);
    }
  }

  const double meanSquare = windowMeanSquare(window);
  const double amplitude = k1 == half ? sqrt(fundamental / meanSquare) : sqrt(2.0 * fundamental / meanSquare);
  // With no bin left for noise, the noise is unmeasured, not zero: the figures built on it have no value.
  const bool noiseMeasured = noiseWeight > 0.0;
  if (!noiseMeasured) {
    warn(TOLVM_SINE_WARNING_NO_NOISE_BINS, "the harmonics took every bin left for noise: SNR, SINAD and ENOB have no value "
                                           "(fewer harmonics or a longer record)");
  }
  const double sinad = noiseMeasured ? decibels(fundamental, noiseAndDistortion) : NAN;

  tolvm_sine_result& result = test.result;
  result.size = sizeof result;
  result.samples = n;
  result.lobe_bins = lobe;
  result.fundamental_bin = position;
  result.fundamental_frequency = rated ? binFrequency(position, n, options.sample_rate) : NAN;
  result.amplitude = amplitude;
  result.reference_power = referencePower(options.full_scale != 0, options.full_scale_amplitude);
  result.fundamental_db = decibels(amplitude * amplitude / 2.0, result.reference_power);
  // With no harmonic measured (none asked for, or every one left out above Nyquist) THD has no parts.
  result.thd_db = test.harmonics.empty() ? NAN : decibels(distortion, fundamental);
  result.snr_db = noiseMeasured ? decibels(fundamental, wholeNoise) : NAN;
  result.sinad_db = sinad;
  result.enob = enobOf(sinad);
  result.sfdr_db = decibels(fundamental, spur);
  result.harmonic_count = static_cast<int32_t>(test.harmonics.size());
  result.noise_bins = noiseBins;
  result.noise_floor_db = noiseBins > 0 ? decibels(noise / static_cast<double>(noiseBins), result.reference_power) : NAN;
  result.warnings = warnings;
  const bool fullScale = options.full_scale != 0;
  const double fullScalePower = referencePower(true, options.full_scale_amplitude) * meanSquare;
  result.sinad_dbfs = fullScale && noiseMeasured ? decibels(fullScalePower, noiseAndDistortion) : NAN;
  result.snr_dbfs = fullScale && noiseMeasured ? decibels(fullScalePower, wholeNoise) : NAN;
  result.enob_fs = fullScale ? enobOf(result.sinad_dbfs) : NAN;
  const size_t kept = std::min(warningText.size(), sizeof result.warning_text - 1);
  memcpy(result.warning_text, warningText.data(), kept);
  result.warning_text[kept] = '\0';
  return test;
}

}  // namespace tolvuxu::measure::internal
