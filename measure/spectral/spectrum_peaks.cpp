// The one-sided power spectrum of a series and its strongest peaks, or every bin from 0 to n/2; and
// the peaks read as tones, their powers those of the sines, whatever the window.
#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_calls.h"
#include "non_finite_samples.h"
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

namespace {

bool isPowerOfTwo(int64_t count) { return count >= 1 && (count & (count - 1)) == 0; }

int64_t prefixOf(int64_t count) {
  int64_t prefix = 1;
  while (prefix <= count / 2) prefix = prefix * 2;
  return prefix;
}

}  // namespace

RecordLength recordLength(int64_t count, int32_t length, const char* function) {
  if (length != TOLVM_LENGTH_EXACT && length != TOLVM_LENGTH_PREFIX && length != TOLVM_LENGTH_ZERO_PAD) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->length is " + std::to_string(length) + ", not a tolvm_length");
  }
  if (count < 2 || isPowerOfTwo(count) || length == TOLVM_LENGTH_EXACT) return {count, count};
  if (length == TOLVM_LENGTH_PREFIX) return {prefixOf(count), prefixOf(count)};
  if (count > (int64_t{1} << 62)) return {count, count};
  return {prefixOf(count) * 2, count};
}

std::string powerOfTwoChoices(int64_t count, bool padding) {
  if (count < 2 || isPowerOfTwo(count)) return "(it takes a power of two)";
  const int64_t prefix = prefixOf(count);
  std::string text = "(it takes a power of two; the length option \"prefix\" takes the first " + std::to_string(prefix);
  if (padding) {
    const std::string padded = std::to_string(prefix * 2);
    text += ", \"zero-pad\" pads them with zeros to " + padded + ": bins of rate / " + padded +
            ", an interpolated spectrum with no finer resolution";
  }
  return text + ")";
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
  int64_t span = 0;               // the samples windowed; the rest of the transform is zeros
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
  requireNanPolicy(options.nan_policy, function);
  requirePositionalSamples({samples, static_cast<size_t>(count)}, options.nan_policy, function,
                           "a spectrum depends on the samples' positions, which dropping samples would move");

  const RecordLength length = recordLength(count, options.length, function);
  const bool padded = length.read < length.transformed;
  const std::string these = countOf(length.read, "sample");
  std::vector<double> powers(samples, samples + length.read);
  if (window == SpectrumWindow::kHanning) callCore(these, [&] { tolvuxu::hanningInPlace(powers, kLetThrough); });
  // Through the coefficients the sine-wave test uses, so that its spectrum is the test's bin for bin.
  if (window == SpectrumWindow::kBlackmanHarris || window == SpectrumWindow::kBlackmanHarris7) {
    const std::vector<double> coefficients = windowCoefficients(window);
    callCore(these, [&] { tolvuxu::cosineWindowInPlace(powers, coefficients, kLetThrough); });
  }
  // Padded after the window, which spans the samples read alone.
  powers.resize(static_cast<size_t>(length.transformed), 0.0);
  const std::string transformedCount = countOf(length.transformed, "sample");
  // A padded spectrum's peaks are placed by the fit of the padded kernel, as no ratio of neighbours is.
  transformed = transformed || padded;
  std::vector<double> transform;
  if (transformed) transform = powers;
  callCore(transformedCount + " " + powerOfTwoChoices(length.transformed, true), [&] { tolvuxu::powerSpectrumInPlace(powers, kLetThrough); });
  if (transformed) callCore(transformedCount, [&] { tolvuxu::realFFTInPlace(transform, kLetThrough); });

  const int64_t n = length.transformed;
  PeakSearch search{};
  search.span = length.read;
  search.transform = std::move(transform);
  if (options.every_bin != 0) {
    for (int64_t k = 0; k <= n / 2; ++k) search.bins.push_back(k);
  } else {
    search.bins = strongestPeaks(powers, n, paddedLobe(window, n, length.read), options.peaks);
  }
  search.window = window;
  search.between = options.every_bin == 0 && options.interpolate != 0;
  search.result.size = sizeof search.result;
  search.result.samples = n;
  search.result.dc_power = powers[0];
  search.result.reference_power = referencePower(options.full_scale != 0, options.full_scale_amplitude);
  search.result.peak_count = static_cast<int64_t>(search.bins.size());
  search.powers = std::move(powers);
  return search;
}

}  // namespace

SpectrumPeaks findPeaks(const double* samples, int64_t count, const tolvm_spectrum_options& options) {
  const PeakSearch search = searchPeaks(samples, count, options, "tolvm_find_peaks", false);
  const int64_t n = search.result.samples;
  const bool padded = search.span < n;
  SpectrumPeaks found{};
  found.result = search.result;
  found.peaks.reserve(search.bins.size());
  for (const int64_t k : search.bins) {
    tolvm_peak peak{};
    peak.bin = k;
    peak.position = !search.between ? static_cast<double>(k)
                    : padded        ? fitTone(search.transform, n, k, search.window, search.span).position
                                    : interpolatedBin(search.powers, n, k, search.window);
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
  const int64_t n = search.result.samples;
  SpectrumTones found{};
  found.result = search.result;
  found.tones.reserve(search.bins.size());
  for (const int64_t k : search.bins) {
    tolvm_tone tone{};
    const FittedTone fitted = fitTone(search.transform, n, k, search.window, search.span);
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
