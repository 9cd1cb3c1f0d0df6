#include "peak_search.h"

#include <math.h>

#include <algorithm>
#include <array>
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

int64_t paddedLobe(SpectrumWindow window, int64_t n, int64_t span) {
  const int64_t lobe = mainLobeHalfWidth(window);
  // lobe n / span rounded up, in whole numbers: span <= n, and both below 2^62.
  return span == n ? lobe : (lobe * n + span - 1) / span;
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
// from the bin, exp(i pi y (n - 1) / n) sin(pi y) / sin(pi y / n), n at y = 0 and its multiples of
// n (the transform's period: a mirror at -f is the tone at n - f) and 0 at other whole y. With
// `span` samples of the n (the rest zeros, padding), the sum runs over m = 0 .. span - 1:
// exp(i pi y (span - 1) / n) sin(pi y span / n) / sin(pi y / n), span at the multiples of n.
std::complex<double> geometricSum(double y, int64_t n, int64_t span) {
  const double count = static_cast<double>(n);
  if (span == n) {
    if (y == floor(y)) return fmod(y, count) == 0.0 ? std::complex<double>(count, 0.0) : std::complex<double>(0.0, 0.0);
    const double turn = kPi * y * (count - 1.0) / count;
    const double scale = sin(kPi * y) / sin(kPi * y / count);
    return std::complex<double>(scale * cos(turn), scale * sin(turn));
  }
  const double length = static_cast<double>(span);
  if (y == floor(y) && fmod(y, count) == 0.0) return std::complex<double>(length, 0.0);
  const double turn = kPi * y * (length - 1.0) / count;
  const double scale = sin(kPi * y * length / count) / sin(kPi * y / count);
  return std::complex<double>(scale * cos(turn), scale * sin(turn));
}

// The complex kernel: the window's term j turns j times over its span of samples, j n / span bins.
std::complex<double> spannedKernel(const std::vector<double>& a, int64_t n, int64_t span, double x) {
  const auto terms = static_cast<int64_t>(a.size());
  const double stretch = static_cast<double>(n) / static_cast<double>(span);
  std::complex<double> sum(0.0, 0.0);
  for (int64_t j = 1 - terms; j < terms; ++j) {
    const int64_t m = j < 0 ? -j : j;
    const double c = m == 0 ? a[0] : (m % 2 == 1 ? -a[static_cast<size_t>(m)] : a[static_cast<size_t>(m)]) / 2.0;
    const double term = span == n ? static_cast<double>(j) : static_cast<double>(j) * stretch;
    sum = sum + c * geometricSum(term - x, n, span);
  }
  return sum;
}

}  // namespace

// The window is the sum over j of c_j exp(2 pi i j m / n), with c_0 = a0 and c_j = c_-j = (-1)^j
// a_j / 2, so the bin x bins from a tone is the sum of c_j times the geometric sum at j - x, in the
// order j = -(K - 1) .. K - 1.
std::complex<double> kernel(const std::vector<double>& a, int64_t n, double x) { return spannedKernel(a, n, n, x); }

double kernelMagnitude(const std::vector<double>& a, int64_t n, double x) { return std::abs(kernel(a, n, x)); }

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

namespace {

// Bin j of the packed transform Re X0 .. Re X(n/2), Im X(n/2 - 1) .. Im X1.
std::complex<double> binOf(const std::vector<double>& transform, int64_t n, int64_t j) {
  const double im = j == 0 || 2 * j == n ? 0.0 : transform[static_cast<size_t>(n - j)];
  return {transform[static_cast<size_t>(j)], im};
}

// Re(conj(p) q), the real inner product of two complex numbers as vectors.
double dot(std::complex<double> p, std::complex<double> q) { return p.real() * q.real() + p.imag() * q.imag(); }

// The least-squares fit, at the tone's position f, of the bins first .. last to the tone, its mirror
// and, with `dc`, DC's leakage: X_j = u U_j + v V_j + d D_j with U_j = K(j - f) + K(j + f),
// V_j = i (K(j - f) - K(j + f)), D_j = K(j), K the window's kernel. The normal equations are solved
// by elimination in the order u, v, d, an unknown whose pivot vanishes (v on the Nyquist bin, where
// the tone and its mirror coincide) taken as 0.
struct LobeFit {
  double u = 0.0;
  double v = 0.0;
  double residual = 0.0;  // the sum of the squared magnitudes of the bins' residuals
};

LobeFit fitAt(const std::vector<double>& transform, const std::vector<double>& a, int64_t n, int64_t span, int64_t first,
              int64_t last, bool dc, double f) {
  const int unknowns = dc ? 3 : 2;
  std::vector<std::array<std::complex<double>, 3>> columns;
  double g[3][3] = {};
  double b[3] = {};
  for (int64_t j = first; j <= last; ++j) {
    const std::complex<double> tone = spannedKernel(a, n, span, static_cast<double>(j) - f);
    const std::complex<double> mirror = spannedKernel(a, n, span, static_cast<double>(j) + f);
    const std::complex<double> difference = tone - mirror;
    const std::array<std::complex<double>, 3> column = {tone + mirror, std::complex<double>(-difference.imag(), difference.real()),
                                                        dc ? spannedKernel(a, n, span, static_cast<double>(j))
                                                           : std::complex<double>(0.0, 0.0)};
    const std::complex<double> x = binOf(transform, n, j);
    for (int p = 0; p < unknowns; ++p) {
      for (int q = 0; q < unknowns; ++q) g[p][q] = g[p][q] + dot(column[static_cast<size_t>(p)], column[static_cast<size_t>(q)]);
      b[p] = b[p] + dot(column[static_cast<size_t>(p)], x);
    }
    columns.push_back(column);
  }
  // Elimination without pivoting on the symmetric positive semidefinite matrix; a pivot below 1e-12
  // of its diagonal entry leaves its unknown at 0.
  double solution[3] = {};
  bool kept[3] = {};
  double m[3][4] = {};
  for (int p = 0; p < unknowns; ++p) {
    for (int q = 0; q < unknowns; ++q) m[p][q] = g[p][q];
    m[p][3] = b[p];
  }
  for (int p = 0; p < unknowns; ++p) {
    kept[p] = m[p][p] > 1e-12 * g[p][p] && g[p][p] > 0.0;
    if (!kept[p]) continue;
    for (int r = p + 1; r < unknowns; ++r) {
      const double factor = m[r][p] / m[p][p];
      for (int q = p; q < 4; ++q) m[r][q] = m[r][q] - factor * m[p][q];
    }
  }
  for (int p = unknowns - 1; p >= 0; --p) {
    if (!kept[p]) continue;
    double sum = m[p][3];
    for (int q = p + 1; q < unknowns; ++q) sum = sum - m[p][q] * solution[q];
    solution[p] = sum / m[p][p];
  }
  LobeFit fit;
  fit.u = solution[0];
  fit.v = solution[1];
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::array<std::complex<double>, 3>& column = columns[i];
    const std::complex<double> model = solution[0] * column[0] + solution[1] * column[1] + solution[2] * column[2];
    fit.residual = fit.residual + std::norm(binOf(transform, n, first + static_cast<int64_t>(i)) - model);
  }
  return fit;
}

}  // namespace

FittedTone fitTone(const std::vector<double>& transform, int64_t n, int64_t k, SpectrumWindow window, int64_t span) {
  const std::vector<double> a = windowCoefficients(window);
  const int64_t half = n / 2;
  const int64_t lobe = paddedLobe(window, n, span);
  // Where the mirror's lobe or DC's overlaps the tone's, their sum may peak bins away from the tone,
  // towards the middle of the zone: the tone lies between there and the edge.
  const bool nearNyquist = half - k <= lobe;
  const bool nearDc = k <= 2 * lobe;
  const double from = nearDc ? 0.0 : static_cast<double>(k) - (nearNyquist ? 1.5 : 0.6);
  const double to = nearNyquist ? static_cast<double>(half) : static_cast<double>(k) + (nearDc ? 1.5 : 0.6);
  const int64_t first = std::max<int64_t>(k - lobe, 0);
  const int64_t last = std::min(k + lobe, half);
  // DC's leakage where its lobe reaches the tone's bins.
  const bool dc = first < lobe;
  const auto residualAt = [&](double f) { return fitAt(transform, a, n, span, first, last, dc, f).residual; };
  // A scan of the interval for the cell of least residual, then golden sections within it.
  const int cells = std::max(static_cast<int>(ceil((to - from) * 8.0)), 1);
  double best = from;
  double bestResidual = residualAt(from);
  for (int c = 1; c <= cells; ++c) {
    const double f = c == cells ? to : from + (to - from) * static_cast<double>(c) / static_cast<double>(cells);
    const double r = residualAt(f);
    if (r < bestResidual) {
      best = f;
      bestResidual = r;
    }
  }
  const double cell = (to - from) / static_cast<double>(cells);
  double low = std::max(from, best - cell);
  double high = std::min(to, best + cell);
  constexpr double kGolden = 0.61803398874989484820;
  double x1 = high - kGolden * (high - low);
  double x2 = low + kGolden * (high - low);
  double r1 = residualAt(x1);
  double r2 = residualAt(x2);
  for (int step = 0; step < 100 && x1 < x2; ++step) {
    if (r1 <= r2) {
      high = x2;
      x2 = x1;
      r2 = r1;
      x1 = high - kGolden * (high - low);
      r1 = residualAt(x1);
    } else {
      low = x1;
      x1 = x2;
      r1 = r2;
      x2 = low + kGolden * (high - low);
      r2 = residualAt(x2);
    }
  }
  double position = r1 <= r2 ? x1 : x2;
  if (bestResidual < std::min(r1, r2)) position = best;
  const LobeFit fit = fitAt(transform, a, n, span, first, last, dc, position);
  // The tone is (A / 2) e^(i phase) times the kernel for each of the tone and its mirror: u + iv.
  FittedTone tone;
  tone.position = position;
  tone.power = 2.0 * (fit.u * fit.u + fit.v * fit.v);
  return tone;
}

double decibels(double power, double reference) { return 10.0 * log10(power / reference); }

}  // namespace tolvuxu::measure::internal
