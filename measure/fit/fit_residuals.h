// The least-squares line or polynomial through points, and the figures of its residuals.
#ifndef TOLVUXU_MEASURE_FIT_RESIDUALS_H
#define TOLVUXU_MEASURE_FIT_RESIDUALS_H

#include <stdint.h>

#include <vector>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

struct FittedPoints {
  tolvm_fit_result figures;
  std::vector<double> coefficients;        // lowest power of x first; the line's intercept and slope
  std::vector<double> scaledCoefficients;  // of powers of t for a scaled fit; empty otherwise
  std::vector<double> covariance;          // the coefficients', row-major
  std::vector<double> uncertainties;       // the square roots of its diagonal
  double residualSquares;                  // sum r^2
};

// The line (order -1) or the polynomial of degree `order` through (x[i], y[i]), in the scaled basis
// when `scaled`; every point's f(x) and residual go to `fitted` and `residuals` where they are not
// null, each of room for x.size(). Throws an Error for a refusal by the core, before anything is
// written.
FittedPoints fitPoints(tolvuxu::ArrayView<const double> x, tolvuxu::ArrayView<const double> y, int32_t order,
                       bool scaled, double* fitted, double* residuals);

// The sentence for a fit's warnings, "" for none.
const char* warningText(const tolvm_fit_result& figures);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_FIT_RESIDUALS_H
