// The C entry points of the fits.
#include <stddef.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "boundary.h"
#include "fit_residuals.h"
#include "non_finite_samples.h"

using namespace tolvuxu::measure::internal;

namespace {

// The first versions ended at the order and at R^2.
constexpr size_t kFirstOptionsSize = offsetof(tolvm_fit_options, scaled);
constexpr size_t kFirstResultSize = offsetof(tolvm_fit_result, degrees_of_freedom);

void tolvm_fit_arrays_init(tolvm_fit_arrays* arrays, size_t size) { writeDefaults(arrays, tolvm_fit_arrays{}, size); }

void copyOut(const std::vector<double>& values, double* to) {
  if (to != nullptr && !values.empty()) memcpy(to, values.data(), values.size() * sizeof(double));
}

// The fit of the points a policy keeps. Where omit dropped some, every point's f(x) and residual still
// go to the caller's arrays at its own row, a dropped point's as NaN.
FittedPoints fitKept(const PointsUnderNanPolicy& points, size_t n, const tolvm_fit_options& given,
                     const tolvm_fit_arrays& arrays) {
  if (points.rows.empty() && points.x.size() == n) {
    return fitPoints(points.x, points.y, given.order, given.scaled == 1, arrays.fitted, arrays.residuals);
  }
  const size_t kept = points.x.size();
  std::vector<double> fitted(arrays.fitted != nullptr ? kept : 0);
  std::vector<double> residuals(arrays.residuals != nullptr ? kept : 0);
  FittedPoints fit = fitPoints(points.x, points.y, given.order, given.scaled == 1,
                               arrays.fitted != nullptr ? fitted.data() : nullptr,
                               arrays.residuals != nullptr ? residuals.data() : nullptr);
  for (size_t i = 0; i < n; ++i) {
    if (arrays.fitted != nullptr) arrays.fitted[i] = NAN;
    if (arrays.residuals != nullptr) arrays.residuals[i] = NAN;
  }
  for (size_t k = 0; k < kept; ++k) {
    if (arrays.fitted != nullptr) arrays.fitted[points.rows[k]] = fitted[k];
    if (arrays.residuals != nullptr) arrays.residuals[points.rows[k]] = residuals[k];
  }
  return fit;
}

// The fit of both entry points. tolvm_fit needs room for a polynomial's coefficients and leaves it
// alone for the line; tolvm_fit_into (`intoArrays`) takes every array as optional, and gives the line's
// intercept and slope as its coefficients.
void fitInto(const char* function, const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
             tolvm_fit_result* result, const tolvm_fit_arrays& arrays, bool intoArrays) {
  requireResult(result, kFirstResultSize, function, "result");
  const tolvm_fit_options given = readStruct(options, tolvm_fit_options_init_size, kFirstOptionsSize, function, "options");
  if (given.order < -1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT,
         std::string(function) + ": options->order is " + std::to_string(given.order) + "; -1 is the line, 0 and above a polynomial");
  }
  if (given.scaled != 0 && given.scaled != 1) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->scaled is " + std::to_string(given.scaled) + "; 0 or 1");
  }
  if (given.scaled == 1 && given.order < 0) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->scaled goes with a polynomial (order 0 and above), not the line");
  }
  if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": count is " + std::to_string(count));
  if (count > 0) {
    requirePointer(x, function, "x");
    requirePointer(y, function, "y");
  }
  if (given.order >= 0 && !intoArrays) requirePointer(arrays.coefficients, function, "coefficients");
  requireNanPolicy(given.nan_policy, function);
  const size_t n = static_cast<size_t>(count);
  const PointsUnderNanPolicy points = pointsUnderNanPolicy({x, n}, {y, n}, given.nan_policy);
  const FittedPoints fit = fitKept(points, n, given, arrays);
  if (given.order >= 0 || intoArrays) copyOut(fit.coefficients, arrays.coefficients);
  copyOut(fit.uncertainties, arrays.uncertainties);
  copyOut(fit.covariance, arrays.covariance);
  copyOut(fit.scaledCoefficients, arrays.scaled_coefficients);
  writeStruct(result, fit.figures);
}

}  // namespace

extern "C" {

void tolvm_fit_options_init_size(tolvm_fit_options* options, size_t size) {
  tolvm_fit_options defaults{};
  defaults.order = -1;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_fit_options_init)(tolvm_fit_options* options) {
  tolvm_fit_options_init_size(options, offsetof(tolvm_fit_options, nan_policy));
}

tolvm_error tolvm_fit(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                      tolvm_fit_result* result, double* coefficients, double* fitted, double* residuals) {
  return guarded([&] {
    tolvm_fit_arrays arrays;
    tolvm_fit_arrays_init(&arrays, sizeof arrays);
    arrays.coefficients = coefficients;
    arrays.fitted = fitted;
    arrays.residuals = residuals;
    fitInto("tolvm_fit", x, y, count, options, result, arrays, false);
  });
}

tolvm_error tolvm_fit_into(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                           tolvm_fit_result* result, const tolvm_fit_arrays* arrays) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_fit_into";
    const tolvm_fit_arrays given = readStruct(arrays, tolvm_fit_arrays_init, sizeof(tolvm_fit_arrays), kFunction, "arrays");
    fitInto(kFunction, x, y, count, options, result, given, true);
  });
}

const char* tolvm_fit_warning_text(const tolvm_fit_result* result) {
  if (result == nullptr || result->size < offsetof(tolvm_fit_result, warnings) + sizeof result->warnings) return "";
  return warningText(*result);
}

}  // extern "C"
