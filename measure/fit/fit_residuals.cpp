// Least-squares fits and their residuals r = y - f(x): f is the line as slope * x + intercept, or the
// polynomial by Horner's rule from its highest power. The figures are the residual RMS
// sqrt(sum r^2 / n), the largest |r| with its x, and the coefficient of determination
// R^2 = 1 - sum r^2 / sum (y - mean y)^2; every sum is one accumulator in index order. Where y has no
// variance (every y the same) R^2 has no value, whatever the model: NaN, and marked so. A scaled fit's
// f is its polynomial in t (scaled_basis.cpp) by Horner's rule.
// Beside them the type A uncertainty of the coefficients (coefficient_covariance.cpp): the residual
// standard error s = sqrt(sum r^2 / (n - p)) on n - p degrees of freedom, p = order + 1 (the line's
// 2), and the covariance s^2 (X^T X)^-1 from the triangular factor of the basis fitted, carried to
// powers of x by T C T^T for a scaled fit. The basis is ill-conditioned, and the fit warns, when its
// factor's condition number with unit columns passes 1e8: half the digits of a double are then at
// stake. As many points as coefficients leave no degrees of freedom, and s and the uncertainties no
// value: NaN, and marked so.
// A fit of p coefficients is determined only by points at p distinct values of x or more: fewer (a
// line through points of one x, a quadratic through two) is refused, where the core would give NaN or
// coefficients of rounding noise.
#include "fit_residuals.h"

#include <math.h>
#include <stddef.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "coefficient_covariance.h"
#include "core_calls.h"
#include "non_finite_samples.h"
#include "scaled_basis.h"

namespace tolvuxu::measure::internal {
namespace {

constexpr double kIllConditioned = 1e8;

double horner(const std::vector<double>& c, double at) {
  double value = c.back();
  for (size_t k = c.size() - 1; k-- > 0;) value = value * at + c[k];
  return value;
}

// The figures of uncertainty of a fit in the basis u (x, or t) with `terms` coefficients, the
// residual RMS already in `figures`.
void addUncertainty(tolvuxu::ArrayView<const double> u, int32_t terms, FittedPoints& fit) {
  tolvm_fit_result& figures = fit.figures;
  const int64_t n = figures.points;
  // Fewer points than coefficients leave none (where the core has not refused them).
  figures.degrees_of_freedom = n > terms ? n - terms : 0;
  const std::vector<double> factor = triangularFactor(u, terms);
  figures.condition_number = conditionNumber(factor, terms);
  if (figures.condition_number > kIllConditioned) figures.warnings |= TOLVM_FIT_WARNING_ILL_CONDITIONED;
  // sum r^2 from the RMS would round twice more: the sum is kept by addResiduals.
  double variance = NAN;
  if (figures.degrees_of_freedom > 0) {
    variance = fit.residualSquares / static_cast<double>(figures.degrees_of_freedom);
  } else {
    const std::string reason = "no degrees of freedom: " + countOf(n, "point") + " for " + countOf(terms, "coefficient");
    snprintf(figures.uncertainty_unavailable, sizeof figures.uncertainty_unavailable, "%s", reason.c_str());
  }
  figures.residual_standard_error = sqrt(variance);
  fit.covariance = coefficientCovariance(factor, terms, variance);
}

void addStandardUncertainties(FittedPoints& fit, int32_t terms) {
  fit.uncertainties.resize(static_cast<size_t>(terms));
  for (int64_t k = 0; k < terms; ++k) fit.uncertainties[static_cast<size_t>(k)] = sqrt(fit.covariance[static_cast<size_t>(k * terms + k)]);
}

template <typename Model>
void addResiduals(tolvuxu::ArrayView<const double> xs, tolvuxu::ArrayView<const double> ys, Model model, double* fitted,
                  double* residuals, FittedPoints& fit) {
  tolvm_fit_result& figures = fit.figures;
  const size_t n = xs.size();
  const double* x = xs.data();
  const double* y = ys.data();
  double squares = 0.0;
  double sumY = 0.0;
  // NaN residuals are passed over: the first number replaces a NaN, and only a larger one after it.
  double largest = NAN;
  double largestAt = NAN;
  for (size_t i = 0; i < n; ++i) {
    const double value = model(x[i]);
    const double residual = y[i] - value;
    if (fitted != nullptr) fitted[i] = value;
    if (residuals != nullptr) residuals[i] = residual;
    squares = squares + residual * residual;
    sumY = sumY + y[i];
    if (fabs(residual) > largest || (isnan(largest) && !isnan(residual))) {
      largest = fabs(residual);
      largestAt = x[i];
    }
  }
  const double meanY = sumY / static_cast<double>(n);
  double spread = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double deviation = y[i] - meanY;
    spread = spread + deviation * deviation;
  }
  figures.residual_rms = sqrt(squares / static_cast<double>(n));
  figures.largest_residual = largest;
  figures.largest_residual_x = largestAt;
  if (spread == 0.0) {
    // The polynomial's residuals of rounding over a zero would make -inf, the line's zero over zero
    // NaN: neither is a figure of the fit.
    figures.r_squared = NAN;
    snprintf(figures.r_squared_unavailable, sizeof figures.r_squared_unavailable, "%s",
             "y has no variance: sum (y - mean y)^2 is 0");
  } else {
    figures.r_squared = 1.0 - squares / spread;
  }
  fit.residualSquares = squares;
}

// Refuses points at fewer distinct values of x than the fit's `terms` coefficients; NaN values of x,
// which the caller let through, are no value of their own.
void requireDistinctX(tolvuxu::ArrayView<const double> x, int64_t terms, const std::string& model) {
  std::vector<double> sorted;
  sorted.reserve(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    if (!isnan(x.data()[i])) sorted.push_back(x.data()[i]);
  }
  std::sort(sorted.begin(), sorted.end());
  // -0.0 and +0.0 are one value of x.
  const int64_t distinct = std::unique(sorted.begin(), sorted.end()) - sorted.begin();
  if (distinct >= terms) return;
  fail(TOLVM_ERROR_BAD_INPUT, model + " is not determined by " + countOf(static_cast<int64_t>(x.size()), "point") + " at " +
                                  countOf(distinct, "value") + " of x: it takes " + countOf(terms, "distinct value"));
}

}  // namespace

FittedPoints fitPoints(tolvuxu::ArrayView<const double> x, tolvuxu::ArrayView<const double> y, int32_t order,
                       bool scaled, double* fitted, double* residuals) {
  FittedPoints result{};
  tolvm_fit_result& figures = result.figures;
  figures.size = sizeof figures;
  figures.points = static_cast<int64_t>(x.size());
  figures.order = order;
  figures.scaled = 0;
  figures.scaled_low = NAN;
  figures.scaled_high = NAN;
  figures.warnings = 0;
  const std::string points = countOf(static_cast<int64_t>(x.size()), "point");
  if (order < 0) {
    requireDistinctX(x, 2, "the line");
    const tolvuxu::Line line = callCore(points, [&] { return tolvuxu::linearFit(x, y, kLetThrough); });
    figures.slope = line.slope;
    figures.intercept = line.intercept;
    result.coefficients = {line.intercept, line.slope};
    addResiduals(x, y, [&line](double at) { return line.slope * at + line.intercept; }, fitted, residuals, result);
    addUncertainty(x, 2, result);
    addStandardUncertainties(result, 2);
    figures.intercept_uncertainty = result.uncertainties[0];
    figures.slope_uncertainty = result.uncertainties[1];
    return result;
  }

  figures.slope = NAN;
  figures.intercept = NAN;
  figures.slope_uncertainty = NAN;
  figures.intercept_uncertainty = NAN;
  const std::string these = points + " for order " + std::to_string(order);
  // Too few points for the order: the core's refusal comes first.
  if (static_cast<int64_t>(x.size()) <= int64_t{order}) callCore(these, [&] { return tolvuxu::polyfit(x, y, order, kLetThrough); });
  requireDistinctX(x, int64_t{order} + 1, "a polynomial of order " + std::to_string(order));
  if (!scaled) {
    result.coefficients = callCore(these, [&] { return tolvuxu::polyfit(x, y, order, kLetThrough); });
    const int32_t terms = static_cast<int32_t>(result.coefficients.size());
    const std::vector<double>& c = result.coefficients;
    addResiduals(x, y, [&c](double at) { return horner(c, at); }, fitted, residuals, result);
    addUncertainty(x, terms, result);
    addStandardUncertainties(result, terms);
    return result;
  }

  // No more terms than points, which the core counts in int32_t: order + 1 does not overflow.
  const int32_t terms = order + 1;
  const ScaledBasis basis = scaledBasisOf(x);
  figures.scaled = 1;
  figures.scaled_low = basis.low;
  figures.scaled_high = basis.high;
  std::vector<double> t(x.size());
  for (size_t i = 0; i < x.size(); ++i) t[i] = basis.at(x.data()[i]);
  result.scaledCoefficients = callCore(these, [&] { return tolvuxu::polyfit(t, y, order, kLetThrough); });
  const std::vector<double>& b = result.scaledCoefficients;
  addResiduals(x, y, [&b, &basis](double at) { return horner(b, basis.at(at)); }, fitted, residuals, result);
  addUncertainty(t, terms, result);
  const std::vector<double> toPowers = powersOfX(basis, terms);
  result.coefficients = appliedTo(toPowers, terms, b);
  result.covariance = covarianceThrough(toPowers, terms, result.covariance);
  addStandardUncertainties(result, terms);
  return result;
}

const char* warningText(const tolvm_fit_result& figures) {
  if ((figures.warnings & TOLVM_FIT_WARNING_ILL_CONDITIONED) == 0) return "";
  if (figures.order < 0) {
    return "the line's 1 and x are ill-conditioned: the condition number of their triangular factor passes 1e8, "
           "and the slope and intercept may have lost 8 or more of their digits";
  }
  if (figures.scaled != 0) {
    return "the powers of t are ill-conditioned: the condition number of their triangular factor passes 1e8, "
           "and the coefficients may have lost 8 or more of their digits";
  }
  return "the powers of x are ill-conditioned: the condition number of their triangular factor passes 1e8, "
         "and the coefficients may have lost 8 or more of their digits; a scaled fit, x mapped onto [-1, 1], keeps them";
}

}  // namespace tolvuxu::measure::internal
