// The one-sided power spectrum of a series and its strongest peaks, or every bin from 0 to n/2.
#include <math.h>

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

double referencePower(bool fullScale) { return fullScale ? 0.5 : 1.0; }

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

SpectrumPeaks findPeaks(const double* samples, int64_t count, const tolvm_spectrum_options& options) {
  constexpr const char* kFunction = "tolvm_find_peaks";
  const SpectrumWindow window = windowOf(options.window, kFunction);
  if (options.peaks < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->peaks is negative");
  if (options.full_scale != 0 && options.full_scale != 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": options->full_scale is neither 0 nor 1");
  }
  requireRate(options.sample_rate, kFunction);
  requireNanPolicy(options.nan_policy, kFunction);
  requirePositionalSamples({samples, static_cast<size_t>(count)}, options.nan_policy, kFunction,
                           "a spectrum depends on the samples' positions, which dropping samples would move");

  const std::string these = countOf(count, "sample");
  std::vector<double> powers(samples, samples + count);
  if (window == SpectrumWindow::kHanning) callCore(these, [&] { tolvuxu::hanningInPlace(powers, kLetThrough); });
  // Through the coefficients the sine-wave test uses, so that its spectrum is the test's bin for bin.
  if (window == SpectrumWindow::kBlackmanHarris || window == SpectrumWindow::kBlackmanHarris7) {
    const std::vector<double> coefficients = windowCoefficients(window);
    callCore(these, [&] { tolvuxu::cosineWindowInPlace(powers, coefficients, kLetThrough); });
  }
  callCore(these + " (it takes a power of two)", [&] { tolvuxu::powerSpectrumInPlace(powers, kLetThrough); });

  const int64_t n = count;
  std::vector<int64_t> bins;
  if (options.every_bin != 0) {
    for (int64_t k = 0; k <= n / 2; ++k) bins.push_back(k);
  } else {
    bins = strongestPeaks(powers, n, mainLobeHalfWidth(window), options.peaks);
  }
  const bool between = options.every_bin == 0 && options.interpolate != 0;

  SpectrumPeaks found{};
  found.result.size = sizeof found.result;
  found.result.samples = count;
  found.result.dc_power = powers[0];
  found.result.reference_power = referencePower(options.full_scale != 0);
  found.result.peak_count = static_cast<int64_t>(bins.size());
  found.peaks.reserve(bins.size());
  for (const int64_t k : bins) {
    tolvm_peak peak{};
    peak.bin = k;
    peak.position = between ? interpolatedBin(powers, n, k, window) : static_cast<double>(k);
    peak.frequency = isnan(options.sample_rate) ? NAN : binFrequency(peak.position, n, options.sample_rate);
    peak.power = oneSidedPower(powers, n, k);
    peak.decibels = decibels(peak.power, found.result.reference_power);
    found.peaks.push_back(peak);
  }
  return found;
}

}  // namespace tolvuxu::measure::internal
