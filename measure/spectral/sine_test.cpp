// The sine-wave test of an ADC or a signal chain by the spectral method of IEEE Std 1241 (the
// windowed-DFT route of its sine-wave tests), from one one-sided power spectrum of the N windowed
// samples. Each tone's power is the sum of the one-sided powers of its window's main lobe, each bin
// given to one tone only: DC, then the fundamental (the strongest peak above DC's lobe), then
// harmonics 2 to H + 1 at h times the fundamental's position, folded into the first Nyquist zone;
// what no tone takes is noise. With P1 the fundamental's power, PH the harmonics', PN the noise's:
//   THD = 10 log10(PH / P1), SNR = 10 log10(P1 / PN), SINAD = 10 log10(P1 / (PN + PH)),
//   ENOB = (SINAD - 1.76) / 6.02 (the SINAD of an ideal B-bit quantiser being 6.02 B + 1.76 dB),
//   SFDR = 10 log10(P1 / the strongest other tone, summed over the part of its lobe no tone took),
// all in dB re the fundamental; the amplitude is sqrt(2 P1 / the window's mean square), and the
// fundamental's level is in dB re 1 unit^2, or re full scale (a full-scale sine is 0 dBFS). The
// noise floor is the mean noise power per noise bin, PN / (the bins no tone took), in dB re the same
// reference, so that it lies on the one-sided spectrum through the window, bin for bin.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_calls.h"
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
  // The orders 2 .. harmonics + 1 must stay within an int32_t.
  if (options.harmonics < 0 || options.harmonics == INT32_MAX) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->harmonics is " + std::to_string(options.harmonics) +
                                           ", not 0 to " + std::to_string(INT32_MAX - 1));
  }
  if (options.full_scale != 0 && options.full_scale != 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->full_scale is neither 0 nor 1");
  }
  requireRate(options.sample_rate, kFunction);

  const std::string these = countOf(count, "sample");
  std::vector<double> powers(samples, samples + count);
  if (window != SpectrumWindow::kRectangular) {
    const std::vector<double> coefficients = windowCoefficients(window);
    callCore(these, [&] { tolvuxu::cosineWindowInPlace(powers, coefficients); });
  }
  callCore(these + " (it takes a power of two)", [&] { tolvuxu::powerSpectrumInPlace(powers); });

  const int64_t n = count;
  const int64_t lobe = mainLobeHalfWidth(window);
  const std::vector<int64_t> peak = strongestPeaks(powers, n, lobe, 1);
  if (peak.empty()) fail(TOLVM_ERROR_BAD_INPUT, "no tone above DC for the sine-wave test in " + these);
  const int64_t k1 = peak.front();
  const double position = interpolatedBin(powers, n, k1, window);
  const bool rated = !isnan(options.sample_rate);

  BinClaims claims(powers, n);
  claims.claim(0, lobe - 1, BinClaims::kDc);
  const double fundamental = claims.claim(k1 - lobe, k1 + lobe, BinClaims::kFundamental);
  SineTest test{};
  test.harmonics.reserve(static_cast<size_t>(options.harmonics));
  double distortion = 0.0;
  for (int64_t h = 2; h <= int64_t{options.harmonics} + 1; ++h) {
    const double at = folded(static_cast<double>(h) * position, n);
    const auto k = static_cast<int64_t>(llround(at));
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
  const auto other = [](int64_t owner) { return owner != BinClaims::kDc && owner != BinClaims::kFundamental; };
  const double noiseAndDistortion = claims.sumOf(other);
  const int64_t spurBin = claims.strongest(other);
  double spur = NAN;
  if (spurBin >= 0) {
    spur = 0.0;
    for (int64_t k = std::max<int64_t>(spurBin - lobe, 0); k <= std::min(spurBin + lobe, n / 2); ++k) {
      if (other(claims.ownerOf(k))) spur = spur + oneSidedPower(powers, n, k);
    }
  }

  const double meanSquare = windowMeanSquare(window);
  const double amplitude = sqrt(2.0 * fundamental / meanSquare);
  const double sinad = decibels(fundamental, noiseAndDistortion);

  tolvm_sine_result& result = test.result;
  result.size = sizeof result;
  result.samples = count;
  result.lobe_bins = lobe;
  result.fundamental_bin = position;
  result.fundamental_frequency = rated ? binFrequency(position, n, options.sample_rate) : NAN;
  result.amplitude = amplitude;
  result.reference_power = referencePower(options.full_scale != 0);
  result.fundamental_db = decibels(amplitude * amplitude / 2.0, result.reference_power);
  result.thd_db = decibels(distortion, fundamental);
  result.snr_db = decibels(fundamental, noise);
  result.sinad_db = sinad;
  result.enob = (sinad - 1.76) / 6.02;
  result.sfdr_db = decibels(fundamental, spur);
  result.harmonic_count = options.harmonics;
  result.noise_bins = noiseBins;
  result.noise_floor_db = noiseBins > 0 ? decibels(noise / static_cast<double>(noiseBins), result.reference_power) : NAN;
  return test;
}

}  // namespace tolvuxu::measure::internal
