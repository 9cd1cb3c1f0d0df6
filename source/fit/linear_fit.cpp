// Least-squares straight line through a set of points.
#include <cmath>
#include <limits>

#include "frame/floating_point_mode.h"
#include "frame/power_of_two.h"
#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// D and the numerators of the slope and the intercept.
struct LineTerms {
  double d, slopeNumerator, interceptNumerator;
};

// One pass gathers Sx, Sy, Sxx and Sxy, each a single accumulator in index order; then
// D = Sx·Sx − Sxx·n, Sx·Sy − Sxy·n and Sx·Sxy − Sy·Sxx, with every product and difference rounded on its
// own and the operands in this order. With kScaled each x is taken times 2^xExponent and each y times
// 2^yExponent.
template <bool kScaled>
LineTerms lineTerms(const double* x, const double* y, uint32_t numPoints, int32_t xExponent, int32_t yExponent) {
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (uint32_t i = 0; i < numPoints; ++i) {
    double xi = x[i], yi = y[i];
    if constexpr (kScaled) {
      xi = scaleByPowerOfTwo(xi, xExponent);
      yi = scaleByPowerOfTwo(yi, yExponent);
    }
    sx = sx + xi;
    sy = sy + yi;
    sxx = sxx + xi * xi;
    sxy = sxy + xi * yi;
  }
  const double n = static_cast<double>(numPoints);
  return {sx * sx - sxx * n, sx * sy - sxy * n, sx * sxy - sy * sxx};
}

bool isFinite(const LineTerms& terms) {
  return std::isfinite(terms.d) && std::isfinite(terms.slopeNumerator) && std::isfinite(terms.interceptNumerator);
}

// The binary exponents of the largest |x| and the largest |y| (0 where all are zero); false when a
// point is not finite.
bool largestExponents(const double* x, const double* y, uint32_t numPoints, int32_t& xExponent, int32_t& yExponent) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  double largestX = 0.0, largestY = 0.0;
  for (uint32_t i = 0; i < numPoints; ++i) {
    const double absX = std::fabs(x[i]), absY = std::fabs(y[i]);
    if (!(absX <= kLargest && absY <= kLargest)) return false;
    if (absX > largestX) largestX = absX;
    if (absY > largestY) largestY = absY;
  }
  xExponent = largestX == 0.0 ? 0 : binaryExponent(largestX);
  yExponent = largestY == 0.0 ? 0 : binaryExponent(largestY);
  return true;
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// slope = (Sx·Sy − Sxy·n) / D and intercept = (Sx·Sxy − Sy·Sxx) / D from the sums of the points, true
// divisions. These are the textbook numerators and denominator negated: the quotients agree except for
// the signs of zeros and infinities. D is not guarded: where it is zero (fewer than two distinct x
// values) the quotients are NaN or infinities.
//
// Finite points whose sums or products overflow (D or a numerator not finite) are fitted again with
// every x times 2^-ex and every y times 2^-ey, where 2^ex <= the largest |x| < 2^(ex+1) and likewise
// for y: every scaled point then lies below 2 in magnitude, so no sum or product of the same steps
// overflows for any 32-bit count, and scaled points that stay normal give the quotients that unbounded
// exponents would, times 2^(ex - ey) and 2^-ey. Those are scaled back, each rounded once: a slope or
// intercept beyond the largest double becomes an infinity of its sign, one below the normal range the
// nearest subnormal or a zero. Points that are not finite keep the written quotients.
void nTOLVUX100_linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope, double* intercept,
                                 int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (x == nullptr || y == nullptr || slope == nullptr || intercept == nullptr) {
    return rejectArguments(status, kStatusNullArgument);
  }
  const LineTerms terms = lineTerms<false>(x, y, numPoints, 0, 0);
  int32_t xExponent = 0, yExponent = 0;
  if (!isFinite(terms) && largestExponents(x, y, numPoints, xExponent, yExponent)) {
    const LineTerms scaled = lineTerms<true>(x, y, numPoints, -xExponent, -yExponent);
    const double slopeValue = scaleByPowerOfTwo(scaled.slopeNumerator / scaled.d, yExponent - xExponent);
    const double interceptValue = scaleByPowerOfTwo(scaled.interceptNumerator / scaled.d, yExponent);
    *slope = slopeValue;
    *intercept = interceptValue;
    return;
  }
  const double slopeValue = terms.slopeNumerator / terms.d;
  const double interceptValue = terms.interceptNumerator / terms.d;
  *slope = slopeValue;
  *intercept = interceptValue;
}

void linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope, double* intercept) {
  callWithFreshStatus(nTOLVUX100_linearFitCoefFor, x, y, numPoints, slope, intercept);
}

}  // extern "C"
