#include "peak_search.h"

#include <math.h>

#include <algorithm>
#include <complex>

namespace tolvuxu::measure::internal {

constexpr double kPi = 3.14159265358979323846;

int64_t mainLobeHalfWidth(SpectrumWindow window) {
  switch (window) {
    case SpectrumWindow::kHanning:
      return 2;
    case SpectrumWindow::kBlackmanHarris:
      return 4;
    case SpectrumWindow::kBlackmanHarris7:
      return 7;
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
    case SpectrumWindow::kBlackmanHarris7:
      // The seven-term window of the converter-test literature, its terms rounded to 14 digits.
      return {0.27105140069342, 0.43329793923448, 0.21812299954311, 0.06592544638803,
              0.01081174209837, 0.00077658482522, 0.00001388721735};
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

namespace {

// sum over m = 0 .. n-1 of exp(2 pi i y m / n): the transform of n samples of a complex tone y bins
// from the bin, exp(i pi y (n - 1) / n) sin(pi y) / sin(pi y / n), n at y = 0 and 0 at other whole y.
std::complex<double> geometricSum(double y, int64_t n) {
  const double count = static_cast<double>(n);
  if (y == floor(y)) return y == 0.0 ? std::complex<double>(count, 0.0) : std::complex<double>(0.0, 0.0);
  const double turn = kPi * y * (count - 1.0) / count;
  const double scale = sin(kPi * y) / sin(kPi * y / count);
  return std::complex<double>(scale * cos(turn), scale * sin(turn));
}

}  // namespace

// The window is the sum over j of c_j exp(2 pi i j m / n), with c_0 = a0 and c_j = c_-j = (-1)^j
// a_j / 2, so the bin x bins from a tone is the sum of c_j times the geometric sum at j - x, in the
// order j = -(K - 1) .. K - 1.
double kernelMagnitude(const std::vector<double>& a, int64_t n, double x) {
  const auto terms = static_cast<int64_t>(a.size());
  std::complex<double> sum(0.0, 0.0);
  for (int64_t j = 1 - terms; j < terms; ++j) {
    const int64_t m = j < 0 ? -j : j;
    const double c = m == 0 ? a[0] : (m % 2 == 1 ? -a[static_cast<size_t>(m)] : a[static_cast<size_t>(m)]) / 2.0;
    sum = sum + c * geometricSum(static_cast<double>(j) - x, n);
  }
  return std::abs(sum);
}

double kernelOffset(const std::vector<double>& a, int64_t n, double ratio, bool upper, double from, double to) {
  // The ratio of the neighbour's magnitude to the peak's, as the tone moves from `from` to `to` bins
  // off the peak's bin: rising for the upper neighbour, falling for the lower.
  const auto ratioAt = [&a, n, upper](double d) {
    return kernelMagnitude(a, n, (upper ? 1.0 : -1.0) - d) / kernelMagnitude(a, n, -d);
  };
  double low = from;
  double high = to;
  for (int step = 0; step < 60; ++step) {
    const double middle = low + (high - low) / 2.0;
    if ((ratioAt(middle) < ratio) == upper) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low + (high - low) / 2.0;
}

double lobePower(const std::vector<double>& powers, int64_t n, int64_t k, int64_t lobe, int64_t first) {
  double sum = 0.0;
  for (int64_t j = std::max(k - lobe, first); j <= std::min(k + lobe, n / 2); ++j) sum = sum + oneSidedPower(powers, n, j);
  return sum;
}

int64_t strongestLobe(const std::vector<double>& powers, int64_t n, int64_t first, int64_t lobe) {
  const std::vector<int64_t> maxima = strongestPeaks(powers, n, first, n / 2 + 1);
  int64_t best = -1;
  double bestPower = 0.0;
  for (const int64_t k : maxima) {
    const double power = lobePower(powers, n, k, lobe, first);
    if (best < 0 || power > bestPower || (power == bestPower && k < best)) {
      best = k;
      bestPower = power;
    }
  }
  return best;
}

double interpolatedBin(const std::vector<double>& powers, int64_t n, int64_t k, SpectrumWindow window) {
  const int64_t half = n / 2;
  if (k <= 0 || k >= half) return static_cast<double>(k);
  if (window == SpectrumWindow::kBlackmanHarris || window == SpectrumWindow::kBlackmanHarris7) {
    const double peak = sqrt(powers[static_cast<size_t>(k)]);
    const double lower = sqrt(powers[static_cast<size_t>(k - 1)]);
    const double upper = sqrt(powers[static_cast<size_t>(k + 1)]);
    // The Nyquist bin holds the mirrored lobe, the bins below the lobe DC's leakage: the neighbour
    // clear of them, else the larger one, which tells the side.
    const int64_t lobe = mainLobeHalfWidth(window);
    const bool useUpper = k + 1 < half && (k - 1 < lobe || upper >= lower);
    const bool useLower = !useUpper && k - 1 >= lobe;
    if (!useUpper && !useLower) return static_cast<double>(k);
    const bool sideKnown = k + 1 < half && k - 1 >= lobe;
    const double from = sideKnown && useLower ? -0.5 : (sideKnown ? 0.0 : -0.5);
    const double to = sideKnown && useUpper ? 0.5 : (sideKnown ? 0.0 : 0.5);
    return static_cast<double>(k) + kernelOffset(windowCoefficients(window), n, (useUpper ? upper : lower) / peak, useUpper, from, to);
  }
  const double peak = sqrt(powers[static_cast<size_t>(k)]);
  const double lower = sqrt(powers[static_cast<size_t>(k - 1)]);
  const double upper = sqrt(powers[static_cast<size_t>(k + 1)]);
  if (window == SpectrumWindow::kHanning && k + 1 == half) {
    const double ratio = lower / peak;
    return static_cast<double>(k) + std::min((1.0 - 2.0 * ratio) / (1.0 + ratio), 0.5);
  }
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
