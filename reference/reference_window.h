// The straightforward cosine window, in place, and the DC and AC estimators on it: a copy of the
// samples, the window, a running sum, and for the AC level a second copy less the DC level, windowed,
// and its population deviation. The library's fused passes are compared with these bit for bit.
#ifndef TOLVUXU_REFERENCE_WINDOW_H
#define TOLVUXU_REFERENCE_WINDOW_H

#include <math.h>
#include <stdint.h>

#include <vector>

namespace tolvuxu::reference {

// For n ≥ 1 and at least one coefficient.
inline void cosineWindow(double* samples, int32_t n, const std::vector<double>& coefficients) {
  const auto terms = static_cast<int32_t>(coefficients.size());
  if (terms == 1 && coefficients[0] == 1.0) return;
  std::vector<double> sine(terms, 0.0), cosine(terms), alpha(terms, 0.0), beta(terms, 0.0);
  for (int32_t k = 0; k < terms; ++k) cosine[k] = static_cast<double>(1 - 2 * (k % 2)) * coefficients[k];
  for (int32_t k = 1; k < terms; ++k) {
    const double s = sin((static_cast<double>(k) * 3.141592653589793) / static_cast<double>(n));
    alpha[k] = 2.0 * s * s;
    beta[k] = sin((static_cast<double>(k) * 6.283185307179586) / static_cast<double>(n));
  }
  const auto value = [&] {
    double w = cosine[0];
    for (int32_t k = 1; k < terms; ++k) w = w + cosine[k];
    return w;
  };
  samples[0] = value() * samples[0];
  for (int32_t i = 1; i <= (n - 1) / 2; ++i) {
    for (int32_t k = 1; k < terms; ++k) {
      const double c = cosine[k];
      const double s = sine[k];
      cosine[k] = c - (c * alpha[k] + s * beta[k]);
      sine[k] = s - (s * alpha[k] - c * beta[k]);
    }
    const double w = value();
    samples[i] = w * samples[i];
    samples[n - i] = w * samples[n - i];
  }
  if (n % 2 == 0) {
    for (int32_t k = 1; k < terms; ++k) cosine[k] = cosine[k] - (cosine[k] * alpha[k] + sine[k] * beta[k]);
    samples[n / 2] = value() * samples[n / 2];
  }
}

inline double runningSum(const std::vector<double>& values) {
  double sum = 0.0;
  for (double value : values) sum = sum + value;
  return sum;
}

// For n ≥ 1.
inline double estimateDC(const std::vector<double>& samples) {
  std::vector<double> copy(samples);
  cosineWindow(copy.data(), static_cast<int32_t>(copy.size()), {0.5, 0.5});
  return runningSum(copy) / static_cast<double>(copy.size()) * 2.0;
}

inline double estimateAC(const std::vector<double>& samples, double dc) {
  std::vector<double> copy(samples);
  for (double& value : copy) value = value - dc;
  cosineWindow(copy.data(), static_cast<int32_t>(copy.size()), {0.5, 0.5});
  const double n = static_cast<double>(copy.size());
  const double mean = runningSum(copy) / n;
  double squares = 0.0;
  for (double value : copy) squares = squares + (value - mean) * (value - mean);
  const double deviation = sqrt(squares / n);
  return sqrt((deviation * deviation) / 0.375);
}

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_WINDOW_H
