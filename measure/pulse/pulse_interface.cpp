// The C entry points of the "Pulses" section of tolvuxu_measure.h, thin wrappers over pulse.h.
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "boundary.h"
#include "pulse.h"

using namespace tolvuxu::measure::internal;

namespace {

constexpr size_t kOptionsFirstSize = offsetof(tolvm_pulse_options, nan_policy);
constexpr size_t kResultFirstSize = sizeof(tolvm_pulse_result);

}  // namespace

extern "C" {

void tolvm_pulse_options_init(tolvm_pulse_options* options) {
  if (options == nullptr) return;
  memset(options, 0, sizeof *options);
  options->size = sizeof *options;
  options->bins = 100;
  options->has_levels = 0;
  options->low = NAN;
  options->high = NAN;
  options->low_reference = 10.0;
  options->mid_reference = 50.0;
  options->high_reference = 90.0;
  options->state_band = 2.0;
  options->window = 0;
  options->sample_rate = NAN;
}

tolvm_error tolvm_pulses(const double* samples, int64_t count, const tolvm_pulse_options* options,
                         tolvm_pulse_result* result, tolvm_transition* transitions, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_pulses";
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is negative");
    if (count > 0) requirePointer(samples, kFunction, "samples");
    const tolvm_pulse_options read = readStruct(options, tolvm_pulse_options_init, kOptionsFirstSize, kFunction, "options");
    requireResult(result, kResultFirstSize, kFunction, "result");
    if (capacity < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": capacity is negative");
    if (capacity > 0) requirePointer(transitions, kFunction, "transitions");
    const Pulses found = measurePulses({samples, static_cast<size_t>(count)}, read);
    writeStruct(result, found.result);
    const size_t written =
        static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(found.transitions.size())));
    if (written > 0) memcpy(transitions, found.transitions.data(), written * sizeof(tolvm_transition));
  });
}

}  // extern "C"
