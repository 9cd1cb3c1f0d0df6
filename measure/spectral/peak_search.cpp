#include "peak_search.h"

#include <math.h>

#include <algorithm>

namespace tolvuxu::measure::internal {

int64_t mainLobeHalfWidth(SpectrumWindow window) {
  switch (window) {
    case SpectrumWindow::kHanning:
      return 2;
    case SpectrumWindow::kBlackmanHarris:
      return 4;
    case SpectrumWindow::kRectangular:
      break;
  }
  return 1;
}

std::vector<double> windowCoefficients(SpectrumWindow window) {
  switch (window) {
    case SpectrumWindow::kHanning:
      return {0.5, 0.5};
    case SpectrumWindow::kBlackmanHarris:
      return {0.35875, 0.48829, 0.14128, 0.01168};
    case SpectrumWindow::kRectangular:
      break;
  }
  return {1.0};
}

double windowMeanSquare(SpectrumWindow window) {
  const std::vector<double> a = windowCoefficients(window);
  double sum = a[0] * a[0];
  for (size_t j = 1; j < a.size(); ++j) sum = sum + a[j] * a[j] / 2.0;
  return sum;
}

double oneSidedPower(const std::vector<double>& powers, int64_t n, int64_t k) {
  const double power = powers[static_cast<size_t>(k)];
  return k == 0 || 2 * k == n ? power : 2.0 * power;
}

std::vector<int64_t> strongestPeaks(const std::vector<double>& powers, int64_t n, int64_t first, int64_t count) {
  const int64_t half = n / 2;
  const auto at = [&powers](int64_t k) { return powers[static_cast<size_t>(k)]; };
  std::vector<int64_t> maxima;
  for (int64_t k = std::max<int64_t>(first, 1); k <= half; ++k) {
    const bool aboveLower = at(k) > at(k - 1);
    const bool notBelowUpper = k == half || at(k) >= at(k + 1);
    if (aboveLower && notBelowUpper) maxima.push_back(k);
  }
  const auto stronger = [&at](int64_t a, int64_t b) { return at(a) > at(b) || (at(a) == at(b) && a < b); };
  const auto kept = maxima.begin() + std::min<int64_t>(count, static_cast<int64_t>(maxima.size()));
  std::partial_sort(maxima.begin(), kept, maxima.end(), stronger);
  maxima.erase(kept, maxima.end());
  return maxima;
}

double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window) {
  const int64_t half = n / 2;
  if (k <= 0 || k >= half) return static_cast<double>(k);
  if (window == SpectrumWindow::kBlackmanHarris) {
    const int64_t reach = mainLobeHalfWidth(window) - 1;
    double weighted = 0.0;
    double total = 0.0;
    for (int64_t j = std::max<int64_t>(0, k - reach); j <= std::min(half, k + reach); ++j) {
      weighted = weighted + static_cast<double>(j) * powers[static_cast<size_t>(j)];
      total = total + powers[static_cast<size_t>(j)];
    }
    return weighted / total;
  }
  const double peak = sqrt(powers[static_cast<size_t>(k)]);
  const double lower = sqrt(powers[static_cast<size_t>(k - 1)]);
  const double upper = sqrt(powers[static_cast<size_t>(k + 1)]);
  const bool upwards = upper >= lower;
  const double ratio = (upwards ? upper : lower) / peak;
  const double offset = window == SpectrumWindow::kHanning ? (2.0 * ratio - 1.0) / (ratio + 1.0) : ratio / (1.0 + ratio);
  // A neighbour far below the peak gives a Hanning offset just below zero, towards the other side:
  // the tone then sits on the bin.
  const double towards = std::max(offset, 0.0);
  return static_cast<double>(k) + (upwards ? towards : -towards);
}

double decibels(double power, double reference) { return 10.0 * log10(power / reference); }

}  // namespace tolvuxu::measure::internal
