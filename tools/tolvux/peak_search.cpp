/*
 * Reads measurements out of a vector of spectrum powers indexed by bin. strongestPeaks yields
 * whole-bin positions, and interpolatedBin refines such a position from the magnitudes on either
 * side. The search reaches bin n/2, so powers needs at least n/2 + 1 entries.
 */
#include "peak_search.h"

#include <math.h>

#include <algorithm>

namespace tolvux::internal {

int64_t mainLobeHalfWidth(SpectrumWindow window) { return window == SpectrumWindow::kHanning ? 2 : 1; }

double oneSidedPower(const std::vector<double>& powers, int64_t n, int64_t k) {
  const double power = powers[static_cast<size_t>(k)];
  return k == 0 || 2 * k == n ? power : 2.0 * power;
}

std::vector<int64_t> strongestPeaks(const std::vector<double>& powers, int64_t n, int64_t first, int64_t count) {
  const int64_t half = n / 2;
  const auto at = [&powers](int64_t k) { return powers[static_cast<size_t>(k)]; };
  std::vector<int64_t> maxima;
  // Starting no lower than bin 1 keeps at(k - 1) in range, even when first is 0.
  for (int64_t k = std::max<int64_t>(first, 1); k <= half; ++k) {
    const bool aboveLower = at(k) > at(k - 1);
    // Strict below and loose above, so a flat top counts once: of powers 1, 3, 3, 2 only the first
    // 3 passes.
    const bool notBelowUpper = k == half || at(k) >= at(k + 1);
    if (aboveLower && notBelowUpper) maxima.push_back(k);
  }
  // The index breaks ties, which makes the order of equal powers definite although partial_sort is
  // not stable.
  const auto stronger = [&at](int64_t a, int64_t b) { return at(a) > at(b) || (at(a) == at(b) && a < b); };
  const auto kept = maxima.begin() + std::min<int64_t>(count, static_cast<int64_t>(maxima.size()));
  std::partial_sort(maxima.begin(), kept, maxima.end(), stronger);
  maxima.erase(kept, maxima.end());
  return maxima;
}

double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window) {
  const int64_t half = n / 2;
  if (k <= 0 || k >= half) return static_cast<double>(k);
  const double peak = sqrt(powers[static_cast<size_t>(k)]);
  const double lower = sqrt(powers[static_cast<size_t>(k - 1)]);
  const double upper = sqrt(powers[static_cast<size_t>(k + 1)]);
  const bool upwards = upper >= lower;
  const double ratio = (upwards ? upper : lower) / peak;
  // Equal magnitudes in the peak and its neighbour (ratio 1) give 0.5 for either window, halfway
  // between the bins.
  const double offset = window == SpectrumWindow::kHanning ? (2.0 * ratio - 1.0) / (ratio + 1.0) : ratio / (1.0 + ratio);
  // A neighbour far below the peak gives a Hanning offset just below zero, towards the other side:
  // the tone then sits on the bin.
  const double towards = std::max(offset, 0.0);
  return static_cast<double>(k) + (upwards ? towards : -towards);
}

double decibels(double power, double reference) { return 10.0 * log10(power / reference); }

}  // namespace tolvux::internal
