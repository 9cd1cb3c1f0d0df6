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

void tolvm_sine_fit_options_init_size(tolvm_sine_fit_options* options, size_t size) {
  tolvm_sine_fit_options defaults{};
  defaults.frequency = NAN;
  defaults.sample_rate = NAN;
  defaults.full_scale_range = NAN;
  defaults.full_scale_amplitude = 1.0;
  defaults.max_iterations = 50;
  defaults.tolerance = 1e-10;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_sine_fit_options_init)(tolvm_sine_fit_options* options) {
  tolvm_sine_fit_options_init_size(options, offsetof(tolvm_sine_fit_options, nan_policy));
}

tolvm_error tolvm_sine_fit(const double* samples, int64_t count, const tolvm_sine_fit_options* options,
                           tolvm_sine_fit_result* result, double* residuals) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_sine_fit";
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is negative");
    if (count > 0) requirePointer(samples, kFunction, "samples");
    const tolvm_sine_fit_options read = readStruct(options, tolvm_sine_fit_options_init_size, kOptionsFirstSize, kFunction, "options");
    requireResult(result, kResultFirstSize, kFunction, "result");
    const tolvm_sine_fit_result fit = sineFit(samples, count, read, residuals);
    writeStruct(result, fit);
  });
}

}  // extern "C"
