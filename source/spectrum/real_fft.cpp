// In-place real fast Fourier transform into the packed half-spectrum layout.
#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// The double nearest to the square root of one half (0.7071067811865476): the twiddle of the
// eighth-turn butterflies.
constexpr double kHalfSqrt2 = 0x1.6a09e667f3bcdp-1;
// The double nearest to pi/2 (1.5707963267948966): the angle step of the first L-shaped stage.
constexpr double kQuarterTurn = 0x1.921fb54442d18p+0;

// Indices and strides are 64-bit: the strides reach 2N and the next start index 3N, past the 32-bit
// range for N = 2^30.
using Index = int64_t;

// Exchanges every element with the one whose index has its m bits reversed, counting the reversed
// index j up by carrying from its top bit downwards.
void reverseBitOrder(double* x, Index n) {
  Index j = 0;
  for (Index i = 1; i < n; ++i) {
    Index h = n / 2;
    while (j + h >= n) h /= 2;
    j = j % h + h;
    if (i < j) std::swap(x[i], x[j]);
  }
}

// Calls butterfly(start) for the first index of every block of length `length` that the split-radix
// decomposition places at the current stage: starts s, s + d, ... for s = 0, 2d - length, ...,
// d = 2 length, 8 length, ...
template <typename Butterfly>
void forEachBlock(Index n, Index length, Butterfly butterfly) {
  Index s = 0;
  Index d = 2 * length;
  do {
    for (Index i = s; i < n; i += d) butterfly(i);
    s = 2 * d - length;
    d = 4 * d;
  } while (s < n);
}

void lengthTwoButterflies(double* x, Index n) {
  forEachBlock(n, 2, [x](Index i) {
    const double a = x[i];
    const double b = x[i + 1];
    x[i] = a + b;
    x[i + 1] = a - b;
  });
}

// The butterflies at offsets 0 and P = L/8 of each quarter, whose twiddles are 1 and the eighth turn.
void untwiddledButterflies(double* x, Index n, Index length) {
  const Index q = length / 4;
  const Index p = length / 8;
  forEachBlock(n, length, [x, q, p, length](Index i1) {
    const Index i3 = i1 + 2 * q;
    const Index i4 = i1 + 3 * q;
    const double t1 = x[i3] + x[i4];
    x[i4] = x[i4] - x[i3];
    x[i3] = x[i1] - t1;
    x[i1] = x[i1] + t1;
    if (length > 4) {
      const Index j1 = i1 + p;
      const Index j2 = j1 + q;
      const Index j3 = j2 + q;
      const Index j4 = j3 + q;
      const double u1 = (x[j3] + x[j4]) * kHalfSqrt2;
      const double u2 = (x[j3] - x[j4]) * kHalfSqrt2;
      x[j4] = x[j2] - u1;
      x[j3] = -(x[j2] + u1);
      x[j2] = x[j1] - u2;
      x[j1] = x[j1] + u2;
    }
  });
}

// The butterflies at offsets g and Q - g of each quarter, for g = 1 ... P - 1. The angle of group g
// is reached by adding the step g times, not as g times the step: the two round differently, and the
// sums drift slowly from the exact angles as N grows, which the library's results carry.
//
// The butterflies of a stage are independent of each other, so their order does not change a bit. They
// run a few groups at a time, block by block, so that a large array is swept once per few groups rather
// than once per group; each group's sine and cosine are still taken once per stage.
struct Twiddle {
  double cc1, ss1, cc3, ss3;
};
constexpr Index kGroupsPerSweep = 32;

void twiddledButterflies(double* x, Index n, Index length, double angleStep) {
  const Index q = length / 4;
  const Index p = length / 8;
  double angle = angleStep;
  for (Index first = 1; first < p; first += kGroupsPerSweep) {
    const Index groups = std::min(p - first, kGroupsPerSweep);
    Twiddle twiddles[kGroupsPerSweep];
    for (Index k = 0; k < groups; ++k) {
      const double angle3 = angle * 3.0;
      twiddles[k] = {cos(angle), sin(angle), cos(angle3), sin(angle3)};
      angle = angle + angleStep;
    }
    forEachBlock(n, length, [=, &twiddles](Index b0) {
      for (Index k = 0; k < groups; ++k) {
        const Index g = first + k;
        const auto [cc1, ss1, cc3, ss3] = twiddles[k];
        const Index i1 = b0 + g, i2 = i1 + q, i3 = i2 + q, i4 = i3 + q;
        const Index i5 = b0 + q - g, i6 = i5 + q, i7 = i6 + q, i8 = i7 + q;
        const double x1 = x[i1], x2 = x[i2], x3 = x[i3], x4 = x[i4];
        const double x5 = x[i5], x6 = x[i6], x7 = x[i7], x8 = x[i8];
        const double t1 = x3 * cc1 + x7 * ss1;
        const double t2 = x7 * cc1 - x3 * ss1;
        const double t3 = x4 * cc3 + x8 * ss3;
        const double t4 = x8 * cc3 - x4 * ss3;
        const double t5 = t1 + t3;
        const double t6 = t2 + t4;
        const double u3 = t1 - t3;
        const double u4 = t2 - t4;
        x[i8] = x6 + t6;
        x[i3] = t6 - x6;
        x[i4] = x2 - u3;
        x[i7] = -(x2 + u3);
        x[i6] = x1 - t5;
        x[i1] = x1 + t5;
        x[i2] = x5 + u4;
        x[i5] = x5 - u4;
      }
    });
  }
}

// The transform is defined only for count = 2^m: any other pair would index outside the array or
// compute no transform, so it is refused before the array is read.
bool isPowerOfTwoWithLog(int32_t count, int32_t m) {
  const auto n = static_cast<uint32_t>(count);
  return std::has_single_bit(n) && m == std::countr_zero(n);
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// Sorensen's split-radix real FFT, decimation in time: bit reversal, the length-2 butterflies, then
// m - 1 L-shaped stages. Every index, operand order and constant is fixed: the twiddle angles advance
// by addition, sine and cosine are called four times per group and stage (no table kept across
// stages or calls), the eighth-turn twiddle is a rounded constant, and each sum and product is rounded
// by itself. Another variant of the algorithm, however equivalent on paper, gives other bits.
void nTOLVUX100_realFFT(double* data, int32_t count, int32_t m, int32_t* status) {
  if (isFailed(status)) return;
  if (data == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (count < 2) return;
  if (!isPowerOfTwoWithLog(count, m)) return rejectArguments(status, kStatusInvalidCount);

  const Index n = count;
  reverseBitOrder(data, n);
  lengthTwoButterflies(data, n);
  Index length = 4;
  double angleStep = kQuarterTurn;
  for (int32_t stage = 1; stage < m; ++stage) {
    untwiddledButterflies(data, n, length);
    twiddledButterflies(data, n, length, angleStep);
    length = 2 * length;
    angleStep = angleStep * 0.5;
  }
}

void realFFT(double* data, int32_t count, int32_t m) { callWithFreshStatus(nTOLVUX100_realFFT, data, count, m); }

}  // extern "C"
