// Least-squares straight line through a set of points.
#include "frame/floating_point_mode.h"
#include "frame/status.h"
#include "tolvuxu.h"

using namespace tolvuxu::internal;

extern "C" {

// One pass gathers Sx, Sy, Sxx and Sxy, each a single accumulator in index order; then
// D = Sx·Sx − Sxx·n, slope = (Sx·Sy − Sxy·n) / D and intercept = (Sx·Sxy − Sy·Sxx) / D, with every
// product and difference rounded on its own, the operands in this order and true divisions. These are
// the textbook numerators and denominator negated: the quotients agree except for the signs of zeros
// and infinities. D is not guarded: where it is zero (fewer than two distinct x values) the quotients
// are NaN or infinities.
void nTOLVUX100_linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope, double* intercept,
                                 int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (x == nullptr || y == nullptr || slope == nullptr || intercept == nullptr) {
    return rejectArguments(status, kStatusNullArgument);
  }
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (uint32_t i = 0; i < numPoints; ++i) {
    sx = sx + x[i];
    sy = sy + y[i];
    sxx = sxx + x[i] * x[i];
    sxy = sxy + x[i] * y[i];
  }
  const double n = static_cast<double>(numPoints);
  const double d = sx * sx - sxx * n;
  const double slopeValue = (sx * sy - sxy * n) / d;
  const double interceptValue = (sx * sxy - sy * sxx) / d;
  *slope = slopeValue;
  *intercept = interceptValue;
}

void linearFitCoefFor(const double* x, const double* y, uint32_t numPoints, double* slope, double* intercept) {
  callWithFreshStatus(nTOLVUX100_linearFitCoefFor, x, y, numPoints, slope, intercept);
}

}  // extern "C"
