// The transitions and pulses of a two-level waveform, from its state levels.
#ifndef TOLVUXU_MEASURE_PULSE_PULSE_H
#define TOLVUXU_MEASURE_PULSE_PULSE_H

#include <vector>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

struct Pulses {
  tolvm_pulse_result result;
  std::vector<tolvm_transition> transitions;
};

// Every transition of the samples and their summary, with the options as read at the boundary.
// Throws an Error for options out of their ranges, a sample that is not finite, a refusal by the core
// and a series with no transition.
Pulses measurePulses(tolvuxu::ArrayView<const double> samples, const tolvm_pulse_options& options);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_PULSE_PULSE_H
