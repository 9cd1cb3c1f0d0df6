// A polynomial fitted in t = (2x - (max + min)) / (max - min), which maps the x of the points onto
// [-1, 1] as numpy.polynomial's domain and window do: the columns 1, t, t^2, ... of its design
// matrix are far from parallel wherever x lies, so the fit and its residuals keep their digits
// where the raw powers of x (x = 1e6 + [0, 1], say) lose them.
//
// The coefficients b of powers of t go back to powers of x through t = a x + c, a = 2 / (max - min),
// c = -(max + min) / (max - min): column k of T, the expansion of t^k, is column k - 1 times
// (a x + c), one rounding a product and a sum, and the coefficients are T b. The conversion is exact
// but for those roundings, yet it hands on the ill-condition of the power basis: the powers' terms
// cancel where x is far from 0 beside its range, and their coefficients can be far less accurate than
// the b they come from. The residual figures are therefore from the evaluation in t.
#include "scaled_basis.h"

#include <math.h>
#include <stddef.h>

#include <string>

#include "boundary.h"
#include "number_text.h"

namespace tolvuxu::measure::internal {

ScaledBasis scaledBasisOf(tolvuxu::ArrayView<const double> x) {
  ScaledBasis basis{INFINITY, -INFINITY};
  for (size_t i = 0; i < x.size(); ++i) {
    const double value = x.data()[i];
    if (isnan(value)) basis.low = basis.high = NAN;
    if (value < basis.low) basis.low = value;
    if (value > basis.high) basis.high = value;
  }
  if (!(basis.high > basis.low) || !isfinite(basis.high - basis.low)) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, "a scaled fit maps the range of x onto [-1, 1], and x from " +
                                           text::formatNumber(basis.low, text::Notation::kShortest) + " to " + text::formatNumber(basis.high, text::Notation::kShortest) +
                                           " spans no finite range");
  }
  return basis;
}

std::vector<double> powersOfX(const ScaledBasis& basis, int32_t terms) {
  const int64_t p = terms;
  const double span = basis.high - basis.low;
  const double a = 2.0 / span;
  const double c = -(basis.high + basis.low) / span;
  std::vector<double> t(static_cast<size_t>(p * p), 0.0);
  t[0] = 1.0;
  for (int64_t k = 1; k < p; ++k) {
    for (int64_t j = 0; j <= k; ++j) {
      const double shifted = j > 0 ? t[static_cast<size_t>((j - 1) * p + k - 1)] * a : 0.0;
      const double kept = j < k ? t[static_cast<size_t>(j * p + k - 1)] * c : 0.0;
      t[static_cast<size_t>(j * p + k)] = shifted + kept;
    }
  }
  return t;
}

std::vector<double> appliedTo(const std::vector<double>& t, int32_t terms, const std::vector<double>& v) {
  const int64_t p = terms;
  std::vector<double> out(static_cast<size_t>(p));
  for (int64_t i = 0; i < p; ++i) {
    double sum = 0.0;
    for (int64_t k = 0; k < p; ++k) sum = sum + t[static_cast<size_t>(i * p + k)] * v[static_cast<size_t>(k)];
    out[static_cast<size_t>(i)] = sum;
  }
  return out;
}

std::vector<double> covarianceThrough(const std::vector<double>& t, int32_t terms, const std::vector<double>& c) {
  const int64_t p = terms;
  std::vector<double> tc(static_cast<size_t>(p * p));
  for (int64_t i = 0; i < p; ++i) {
    for (int64_t l = 0; l < p; ++l) {
      double sum = 0.0;
      for (int64_t k = 0; k < p; ++k) sum = sum + t[static_cast<size_t>(i * p + k)] * c[static_cast<size_t>(k * p + l)];
      tc[static_cast<size_t>(i * p + l)] = sum;
    }
  }
  std::vector<double> out(static_cast<size_t>(p * p));
  for (int64_t i = 0; i < p; ++i) {
    for (int64_t j = 0; j < p; ++j) {
      double sum = 0.0;
      for (int64_t l = 0; l < p; ++l) sum = sum + tc[static_cast<size_t>(i * p + l)] * t[static_cast<size_t>(j * p + l)];
      out[static_cast<size_t>(i * p + j)] = sum;
    }
  }
  return out;
}

}  // namespace tolvuxu::measure::internal
