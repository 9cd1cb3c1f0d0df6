// The one-sided power spectrum of a series and its strongest peaks, or every bin from 0 to n/2; and
// the peaks read as tones, their powers those of the sines, whatever the window.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_calls.h"
#include "spectral.h"
#include "tolvuxu.hpp"

namespace tolvuxu::measure::internal {

double binFrequency(double bin, int64_t n, double rate) {
  // bin / n first: n is a power of two, so the quotient is exact and the one rounding is that of the
  // product, as in bin * rate / n, which overflows for a rate near the largest double.
  return bin / static_cast<double>(n) * rate;
}

double referencePower(bool fullScale, double amplitude) { return fullScale ? amplitude * amplitude / 2.0 : 1.0; }

void requireFullScale(int32_t fullScale, double amplitude, const char* function) {
  if (fullScale != 0 && fullScale != 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->full_scale is neither 0 nor 1");
  }
  // Its power, X^2 / 2, must be a finite number above 0 for the decibels re it.
  if (!(isfinite(amplitude) && amplitude > 0.0 && isfinite(amplitude * amplitude) && amplitude * amplitude / 2.0 > 0.0)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->full_scale_amplitude is " + std::to_string(amplitude) +
                                           ", not a finite number above 0 whose square is finite and above 0");
  }
}

SpectrumWindow windowOf(int32_t window, const char* function) {
  switch (window) {
    case TOLVM_WINDOW_NONE:
      return SpectrumWindow::kRectangular;
    case TOLVM_WINDOW_HANNING:
      return SpectrumWindow::kHanning;
    case TOLVM_WINDOW_BLACKMAN_HARRIS:
      return SpectrumWindow::kBlackmanHarris;
    case TOLVM_WINDOW_BLACKMAN_HARRIS_7:
      return SpectrumWindow::kBlackmanHarris7;
    default:
      break;
  }
  fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->window is " + std::to_string(window) +
                                         ", not a tolvm_window");
}

void requireRate(double rate, const char* function) {
  if (isnan(rate) || (isfinite(rate) && rate > 0.0)) return;
  fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->sample_rate is neither NaN nor finite above 0");
}

namespace {

// The one-sided spectrum's bins and the peaks a caller asked for, before they are written out.
struct PeakSearch {
  std::vector<double> powers;  // the two-sided power spectrum of the windowed samples
  std::vector<double> transform;  // with `transformed`, their packed real transform
  std::vector<int64_t> bins;   // the peaks' bins, strongest first, or every bin
  SpectrumWindow window;
  bool between;                // each peak at its position between bins
  tolvm_spectrum_result result;
};

PeakSearch searchPeaks(const double* samples, int64_t count, const tolvm_spectrum_options& options, const char* function,
                       bool transformed) {
  const SpectrumWindow window = windowOf(options.window, function);
  if (options.peaks < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->peaks is negative");
  requireFullScale(options.full_scale, options.full_scale_amplitude, function);
  requireRate(options.sample_rate, function);

  const std::string these = countOf(count, "sample");
  std::vector<double> powers(samples, samples + count);
  if (window == SpectrumWindow::kHanning) callCore(these, [&] { tolvuxu::hanningInPlace(powers); });
  // Through the coefficients the sine-wave test uses, so that its spectrum is the test's bin for bin.
  if (window == SpectrumWindow::kBlackmanHarris || window == SpectrumWindow::kBlackmanHarris7) {
    const std::vector<double> coefficients = windowCoefficients(window);
    callCore(these, [&] { tolvuxu::cosineWindowInPlace(powers, coefficients); });
  }
  std::vector<double> transform;
  if (transformed) transform = powers;
  callCore(these + " (it takes a power of two)", [&] { tolvuxu::powerSpectrumInPlace(powers); });
  if (transformed) callCore(these, [&] { tolvuxu::realFFTInPlace(transform); });

  const int64_t n = count;
  PeakSearch search{};
  search.transform = std::move(transform);
  if (options.every_bin != 0) {
    for (int64_t k = 0; k <= n / 2; ++k) search.bins.push_back(k);
  } else {
    search.bins = strongestPeaks(powers, n, mainLobeHalfWidth(window), options.peaks);
  }
  search.window = window;
  search.between = options.every_bin == 0 && options.interpolate != 0;
  search.result.size = sizeof search.result;
  search.result.samples = count;
  search.result.dc_power = powers[0];
  search.result.reference_power = referencePower(options.full_scale != 0, options.full_scale_amplitude);
  search.result.peak_count = static_cast<int64_t>(search.bins.size());
  search.powers = std::move(powers);
  return search;
}

}  // namespace

SpectrumPeaks findPeaks(const double* samples, int64_t count, const tolvm_spectrum_options& options) {
  const PeakSearch search = searchPeaks(samples, count, options, "tolvm_find_peaks", false);
  const int64_t n = count;
  SpectrumPeaks found{};
  found.result = search.result;
  found.peaks.reserve(search.bins.size());
  for (const int64_t k : search.bins) {
    tolvm_peak peak{};
    peak.bin = k;
    peak.position = search.between ? interpolatedBin(search.powers, n, k, search.window) : static_cast<double>(k);
    peak.frequency = isnan(options.sample_rate) ? NAN : binFrequency(peak.position, n, options.sample_rate);
    peak.power = oneSidedPower(search.powers, n, k);
    peak.decibels = decibels(peak.power, found.result.reference_power);
    found.peaks.push_back(peak);
  }
  return found;
}

SpectrumTones findTones(const double* samples, int64_t count, const tolvm_spectrum_options& options) {
  constexpr const char* kFunction = "tolvm_find_tones";
  if (options.every_bin != 0) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->every_bin lists bins, not tones (tolvm_find_peaks lists them)");
  }
  if (options.interpolate == 0) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->interpolate is 0, but a tone's power needs its position between bins");
  }
  const PeakSearch search = searchPeaks(samples, count, options, kFunction, true);
  const int64_t n = count;
  SpectrumTones found{};
  found.result = search.result;
  found.tones.reserve(search.bins.size());
  for (const int64_t k : search.bins) {
    tolvm_tone tone{};
    const FittedTone fitted = fitTone(search.transform, n, k, search.window);
    tone.bin = k;
    tone.position = fitted.position;
    tone.frequency = isnan(options.sample_rate) ? NAN : binFrequency(tone.position, n, options.sample_rate);
    tone.bin_power = oneSidedPower(search.powers, n, k);
    tone.power = fitted.power;
    tone.decibels = decibels(tone.power, found.result.reference_power);
    found.tones.push_back(tone);
  }
  return found;
}

}  // namespace tolvuxu::measure::internal
