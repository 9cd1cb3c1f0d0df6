// The scaled basis of a polynomial fit: x mapped onto [-1, 1] and back to powers of x.
#ifndef TOLVUXU_MEASURE_FIT_SCALED_BASIS_H
#define TOLVUXU_MEASURE_FIT_SCALED_BASIS_H

#include <stdint.h>

#include <vector>

#include "tolvuxu.hpp"

namespace tolvuxu::measure::internal {

struct ScaledBasis {
  double low;   // the least and greatest x, mapped onto -1 and 1
  double high;
  double at(double x) const { return (2.0 * x - (high + low)) / (high - low); }
};

// The range of x; throws an Error when it is not a finite, non-empty interval.
ScaledBasis scaledBasisOf(tolvuxu::ArrayView<const double> x);

// T (terms x terms, row-major): column k holds the coefficients of x^0..x^k in t^k, so that the
// coefficients of powers of x are T b for those b of powers of t, and their covariance T C T^T.
std::vector<double> powersOfX(const ScaledBasis& basis, int32_t terms);

// T v, and T C T^T, each sum in increasing index.
std::vector<double> appliedTo(const std::vector<double>& t, int32_t terms, const std::vector<double>& v);
std::vector<double> covarianceThrough(const std::vector<double>& t, int32_t terms, const std::vector<double>& c);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_FIT_SCALED_BASIS_H
