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

// The smallest options struct accepted ends where nan_policy begins, so callers whose struct lacks
// that field still pass.
constexpr size_t kOptionsFirstSize = offsetof(tolvm_pulse_options, nan_policy);
// The whole struct as it stands. If fields are appended, this has to stay at the present size, or
// callers with the shorter struct are refused.
constexpr size_t kResultFirstSize = sizeof(tolvm_pulse_result);

}  // namespace

extern "C" {

// The fields not set below are zero from the braces, which makes nan_policy raise; writeDefaults
// fills in size.
void tolvm_pulse_options_init_size(tolvm_pulse_options* options, size_t size) {
  tolvm_pulse_options defaults{};
  defaults.bins = 100;
  defaults.has_levels = 0;
  defaults.low = NAN;
  defaults.high = NAN;
  defaults.low_reference = 10.0;
  defaults.mid_reference = 50.0;
  defaults.high_reference = 90.0;
  defaults.state_band = 2.0;
  defaults.window = 0;
  defaults.sample_rate = NAN;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_pulse_options_init)(tolvm_pulse_options* options) {
  // Stops short of nan_policy, which a caller's shorter struct has no room for. The size recorded
  // says so, and readStruct later supplies that field's default.
  tolvm_pulse_options_init_size(options, offsetof(tolvm_pulse_options, nan_policy));
}

tolvm_error tolvm_pulses(const double* samples, int64_t count, const tolvm_pulse_options* options,
                         tolvm_pulse_result* result, tolvm_transition* transitions, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_pulses";
    if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": count is negative");
    if (count > 0) requirePointer(samples, kFunction, "samples");
    const tolvm_pulse_options read = readStruct(options, tolvm_pulse_options_init_size, kOptionsFirstSize, kFunction, "options");
    requireResult(result, kResultFirstSize, kFunction, "result");
    if (capacity < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(kFunction) + ": capacity is negative");
    if (capacity > 0) requirePointer(transitions, kFunction, "transitions");
    // Everything the caller passed is checked by now and nothing is written until this returns, so
    // a failed call leaves result and transitions as they were.
    const Pulses found = measurePulses({samples, static_cast<size_t>(count)}, read);
    writeStruct(result, found.result);
    // Transitions beyond the capacity are left out without an error: 5 found with room for 3
    // writes the first 3 and still returns TOLVM_OK.
    const size_t written =
        static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(found.transitions.size())));
    // With a capacity of 0 transitions may be null, which memcpy must not be given even for no
    // bytes.
    if (written > 0) memcpy(transitions, found.transitions.data(), written * sizeof(tolvm_transition));
  });
}

}  // extern "C"
