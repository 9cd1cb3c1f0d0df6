/*
 * Computes a real FFT in place by reordering the samples, combining pairs, then merging blocks of
 * doubling length, each from one half and two quarters. The result keeps real parts at k = 0 to n
 * / 2 and the imaginary part of k at n - k, the layout from which the power spectrum is formed.
 */
#include "reference_real_fft.h"

#include <math.h>

#include <utility>
#include <vector>

namespace tolvuxu::reference {

void realFft(double* x, int64_t n, int32_t m) {
  const double r = 0x1.6a09e667f3bcdp-1;
  // Called through volatile pointers: the compiler would otherwise merge the sin and cos of one angle
  // into one sincos call, and the reference would no longer show that the library's sincos gives the
  // bits of sin and cos.
  double (*volatile sineOf)(double) = sin;
  double (*volatile cosineOf)(double) = cos;

  // Steps j through the bit-reversed indices, for n = 8: 4, 2, 6, 1, 5, 3, 7. Swapping only when i
  // < j exchanges each pair once; a second swap would undo it.
  int64_t j = 0;
  for (int64_t i = 1; i < n; ++i) {
    int64_t h = n / 2;
    while (j + h >= n) h /= 2;
    j = j % h + h;
    if (i < j) std::swap(x[i], x[j]);
  }

  // Not every pair is combined: for n = 8 those at 0, 4 and 6 are, while x[2] and x[3] stay single
  // as the quarters that the first stage merges.
  for (int64_t s = 0, d = 4; s < n; s = 2 * d - 2, d = 4 * d) {
    for (int64_t i = s; i < n; i += d) {
      const double a = x[i];
      const double b = x[i + 1];
      x[i] = a + b;
      x[i + 1] = a - b;
    }
  }

  int64_t length = 4;
  double step = 0x1.921fb54442d18p+0;
  for (int32_t stage = 1; stage < m; ++stage) {
    const int64_t q = length / 4;
    const int64_t p = length / 8;
    for (int64_t s = 0, d = 2 * length; s < n; s = 2 * d - length, d = 4 * d) {
      for (int64_t i = s; i < n; i += d) {
        const int64_t i1 = i, i2 = i + q, i3 = i + 2 * q, i4 = i + 3 * q;
        double t1 = x[i3] + x[i4];
        x[i4] = x[i4] - x[i3];
        x[i3] = x[i1] - t1;
        x[i1] = x[i1] + t1;
        if (length > 4) {
          const int64_t j1 = i1 + p, j2 = i2 + p, j3 = i3 + p, j4 = i4 + p;
          t1 = (x[j3] + x[j4]) * r;
          const double t2 = (x[j3] - x[j4]) * r;
          x[j4] = x[j2] - t1;
          x[j3] = -(x[j2] + t1);
          x[j2] = x[j1] - t2;
          x[j1] = x[j1] + t2;
        }
      }
    }
    // The loops above handle offsets 0 and p, where the mirrored indices below would coincide, so
    // only g = 1 to p - 1 remain, starting at length 16.
    if (p >= 2) {
      double a = step;
      for (int64_t g = 1; g < p; ++g) {
        const double a3 = a * 3.0;
        const double cc1 = cosineOf(a), ss1 = sineOf(a), cc3 = cosineOf(a3), ss3 = sineOf(a3);
        for (int64_t s = 0, d = 2 * length; s < n; s = 2 * d - length, d = 4 * d) {
          for (int64_t b0 = s; b0 < n; b0 += d) {
            const int64_t i1 = b0 + g, i2 = i1 + q, i3 = i2 + q, i4 = i3 + q;
            const int64_t i5 = b0 + q - g, i6 = i5 + q, i7 = i6 + q, i8 = i7 + q;
            const double t1 = x[i3] * cc1 + x[i7] * ss1;
            const double t2 = x[i7] * cc1 - x[i3] * ss1;
            const double t3 = x[i4] * cc3 + x[i8] * ss3;
            const double t4 = x[i8] * cc3 - x[i4] * ss3;
            const double t5 = t1 + t3, t6 = t2 + t4, u3 = t1 - t3, u4 = t2 - t4;
            // The order matters: x[i6], x[i2], x[i1] and x[i5] are each read for the last time
            // before being overwritten.
            x[i8] = x[i6] + t6;
            x[i3] = t6 - x[i6];
            x[i4] = x[i2] - u3;
            x[i7] = -(x[i2] + u3);
            x[i6] = x[i1] - t5;
            x[i1] = x[i1] + t5;
            x[i2] = x[i5] + u4;
            x[i5] = x[i5] - u4;
          }
        }
        // The angle is a running sum; g * step could round differently and change the result's
        // bits.
        a = a + step;
      }
    }
    length = 2 * length;
    step = step * 0.5;
  }
}

void powerSpectrum(double* x, int64_t n, int32_t m) {
  std::vector<double> im(static_cast<size_t>(n), 0.0);
  realFft(x, n, m);
  // im[n / 2] stays zero because that term is purely real. Samples 3, 1 transform to 4, 2 and give
  // powers 4, 1.
  for (int64_t k = 1; k < n / 2; ++k) im[k] = x[n - k];
  const double size = static_cast<double>(n);
  const double scale = 1.0 / (size * size);
  x[0] = (x[0] * x[0]) * scale;
  for (int64_t k = 1; k <= n / 2; ++k) {
    const double power = (x[k] * x[k] + im[k] * im[k]) * scale;
    x[k] = power;
    x[n - k] = power;
  }
}

}  // namespace tolvuxu::reference
