// The C entry points of the "Sine fit" section of tolvuxu_measure.h, thin wrappers over sine_fit.h.
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <string>

#include "boundary.h"
#include "sine_fit.h"

using namespace tolvuxu::measure::internal;

namespace {

// The first versions' sizes: a caller's struct may be larger, never smaller.
constexpr size_t kOptionsFirstSize = offsetof(tolvm_sine_fit_options, nan_policy);
constexpr size_t kResultFirstSize = sizeof(tolvm_sine_fit_result);

}  // namespace

extern "C" {

void tolvm_sine_fit_options_init(tolvm_sine_fit_options* options) {
  if (options == nullptr) return;
  memset(options, 0, sizeof *options);
  options->size = sizeof *options;
  options->frequency = NAN;
  options->sample_rate = NAN;
  options->full_scale_range = NAN;
  options->max_iterations = 50;
  options->tolerance = 1e-10;
}

tolvm_error tolvm_sine_fit(const double* samples, int64_t count, const tolvm_sine_fit_options* options,
                           tolvm_sine_fit_result* result, double* residuals) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_sine_fit";
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is negative");
    if (count > 0) requirePointer(samples, kFunction, "samples");
    const tolvm_sine_fit_options read = readStruct(options, tolvm_sine_fit_options_init, kOptionsFirstSize, kFunction, "options");
    requireResult(result, kResultFirstSize, kFunction, "result");
    const tolvm_sine_fit_result fit = sineFit(samples, count, read, residuals);
    writeStruct(result, fit);
  });
}

}  // extern "C"
