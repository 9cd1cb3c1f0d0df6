// The straightforward line fit, against which the library's is compared bit for bit: the written sums
// and quotients, and where they overflow for finite points, the same on copies of the points scaled so
// that the largest |x| and |y| lie in [1, 2), the quotients scaled back.
#ifndef TOLVUXU_REFERENCE_LINEAR_FIT_H
#define TOLVUXU_REFERENCE_LINEAR_FIT_H

#include <stdint.h>

#include <cmath>
#include <vector>

namespace tolvuxu::reference {

struct Line {
  double slope, intercept;
};

inline Line linearFit(const double* x, const double* y, uint32_t numPoints) {
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (uint32_t i = 0; i < numPoints; ++i) {
    sx = sx + x[i];
    sy = sy + y[i];
    sxx = sxx + x[i] * x[i];
    sxy = sxy + x[i] * y[i];
  }
  const double n = static_cast<double>(numPoints);
  const double d = sx * sx - sxx * n;
  const double slopeNumerator = sx * sy - sxy * n;
  const double interceptNumerator = sx * sxy - sy * sxx;
  bool finitePoints = true;
  for (uint32_t i = 0; i < numPoints; ++i) finitePoints = finitePoints && std::isfinite(x[i]) && std::isfinite(y[i]);
  if (!finitePoints || (std::isfinite(d) && std::isfinite(slopeNumerator) && std::isfinite(interceptNumerator))) {
    return {slopeNumerator / d, interceptNumerator / d};
  }
  double largestX = 0.0, largestY = 0.0;
  for (uint32_t i = 0; i < numPoints; ++i) {
    largestX = std::fmax(largestX, std::fabs(x[i]));
    largestY = std::fmax(largestY, std::fabs(y[i]));
  }
  const int xExponent = largestX == 0.0 ? 0 : std::ilogb(largestX);
  const int yExponent = largestY == 0.0 ? 0 : std::ilogb(largestY);
  std::vector<double> scaledX(numPoints), scaledY(numPoints);
  for (uint32_t i = 0; i < numPoints; ++i) {
    scaledX[i] = std::ldexp(x[i], -xExponent);
    scaledY[i] = std::ldexp(y[i], -yExponent);
  }
  const Line scaled = linearFit(scaledX.data(), scaledY.data(), numPoints);
  return {std::ldexp(scaled.slope, yExponent - xExponent), std::ldexp(scaled.intercept, yExponent)};
}

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_LINEAR_FIT_H
