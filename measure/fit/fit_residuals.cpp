// Least-squares fits and their residuals r = y - f(x): f is the line as slope * x + intercept, or the
// polynomial by Horner's rule from its highest power. The figures are the residual RMS
// sqrt(sum r^2 / n), the largest |r| with its x, and the coefficient of determination
// R^2 = 1 - sum r^2 / sum (y - mean y)^2; every sum is one accumulator in index order.
#include "fit_residuals.h"

#include <math.h>
#include <stddef.h>

#include <string>
#include <utility>

#include "core_calls.h"

namespace tolvuxu::measure::internal {
namespace {

template <typename Model>
void addResiduals(tolvuxu::ArrayView<const double> xs, tolvuxu::ArrayView<const double> ys, Model model, double* fitted,
                  double* residuals, tolvm_fit_result& figures) {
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
  figures.r_squared = 1.0 - squares / spread;
}

}  // namespace

FittedPoints fitPoints(tolvuxu::ArrayView<const double> x, tolvuxu::ArrayView<const double> y, int32_t order,
                       double* fitted, double* residuals) {
  FittedPoints result{};
  tolvm_fit_result& figures = result.figures;
  figures.size = sizeof figures;
  figures.points = static_cast<int64_t>(x.size());
  figures.order = order;
  const std::string points = countOf(static_cast<int64_t>(x.size()), "point");
  if (order < 0) {
    const tolvuxu::Line line = callCore(points, [&] { return tolvuxu::linearFit(x, y); });
    figures.slope = line.slope;
    figures.intercept = line.intercept;
    addResiduals(x, y, [&line](double at) { return line.slope * at + line.intercept; }, fitted, residuals, figures);
    return result;
  }

  result.coefficients = callCore(points + " for order " + std::to_string(order), [&] { return tolvuxu::polyfit(x, y, order); });
  const std::vector<double>& c = result.coefficients;
  figures.slope = NAN;
  figures.intercept = NAN;
  addResiduals(x, y,
               [&c](double at) {
                 double value = c.back();
                 for (size_t k = c.size() - 1; k-- > 0;) value = value * at + c[k];
                 return value;
               },
               fitted, residuals, figures);
  return result;
}

}  // namespace tolvuxu::measure::internal
