// The type A uncertainty of least-squares coefficients: the triangular factor of a polynomial basis,
// its condition number and the coefficients' covariance from it.
#ifndef TOLVUXU_MEASURE_UNCERTAINTY_COEFFICIENT_COVARIANCE_H
#define TOLVUXU_MEASURE_UNCERTAINTY_COEFFICIENT_COVARIANCE_H

#include <stdint.h>

#include <vector>

#include "tolvuxu.hpp"

namespace tolvuxu::measure::internal {

// The upper triangular factor R (terms x terms, row-major) of the design matrix whose row i is
// 1, u[i], u[i]^2, ..., u[i]^(terms - 1), so that X^T X = R^T R.
std::vector<double> triangularFactor(tolvuxu::ArrayView<const double> u, int32_t terms);

// The 1-norm condition number of R with its columns scaled to unit length: how far the basis is from
// independent, whatever the units of its columns. Infinite for a singular R.
double conditionNumber(const std::vector<double>& factor, int32_t terms);

// variance * (X^T X)^-1 = variance * R^-1 R^-T (terms x terms, row-major).
std::vector<double> coefficientCovariance(const std::vector<double>& factor, int32_t terms, double variance);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_UNCERTAINTY_COEFFICIENT_COVARIANCE_H
