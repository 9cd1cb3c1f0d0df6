// The C entry points of the fits.
#include <string.h>

#include <string>

#include "boundary.h"
#include "fit_residuals.h"

using namespace tolvuxu::measure::internal;

namespace {

constexpr size_t kFirstOptionsSize = sizeof(tolvm_fit_options);
constexpr size_t kFirstResultSize = sizeof(tolvm_fit_result);

}  // namespace

extern "C" {

void tolvm_fit_options_init(tolvm_fit_options* options) {
  if (options == nullptr) return;
  *options = tolvm_fit_options{};
  options->size = sizeof *options;
  options->order = -1;
}

tolvm_error tolvm_fit(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                      tolvm_fit_result* result, double* coefficients, double* fitted, double* residuals) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_fit";
    requireResult(result, kFirstResultSize, kFunction, "result");
    const tolvm_fit_options given = readStruct(options, tolvm_fit_options_init, kFirstOptionsSize, kFunction, "options");
    if (given.order < -1) {
      fail(TOLVM_ERROR_INVALID_ARGUMENT,
           std::string(kFunction) + ": options->order is " + std::to_string(given.order) + "; -1 is the line, 0 and above a polynomial");
    }
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is " + std::to_string(count));
    if (count > 0) {
      requirePointer(x, kFunction, "x");
      requirePointer(y, kFunction, "y");
    }
    if (given.order >= 0) requirePointer(coefficients, kFunction, "coefficients");
    const size_t n = static_cast<size_t>(count);
    const FittedPoints fit = fitPoints({x, n}, {y, n}, given.order, fitted, residuals);
    if (!fit.coefficients.empty()) memcpy(coefficients, fit.coefficients.data(), fit.coefficients.size() * sizeof(double));
    writeStruct(result, fit.figures);
  });
}

}  // extern "C"
