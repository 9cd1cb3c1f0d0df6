// The descriptive statistics of one series: what the core's reductions give, and which figures a
// record cannot have.
#ifndef TOLVUXU_MEASURE_STATISTICS_SUMMARY_H
#define TOLVUXU_MEASURE_STATISTICS_SUMMARY_H

#include <optional>
#include <string>

#include "boundary.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

struct Summary {
  tolvm_statistics_result figures;
  // The core's refusal of the state levels for a record without spread, which left figures without
  // a value; absent when the state levels were formed.
  std::optional<Error> statesRefusal;
};

// The mean, deviation, DC and AC levels, state levels from a histogram of `bins` bins and the duty
// cycle about `threshold`, or about the midpoint of the state levels when none is given. A record
// without spread has no state levels, and without a threshold of its own no duty cycle: those
// figures are marked as having no value and the others are kept. Throws an Error for every other
// refusal by the core, and for a histogram that cannot be stored. `omitted`: samples were dropped
// (nan_policy omit), which moves the rest, so the DC and AC levels through the Hanning window, which
// weighs each sample by its position, are marked as having no value.
Summary summarizeSamples(tolvuxu::ArrayView<const double> samples, int32_t bins, std::optional<double> threshold,
                         bool omitted = false);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_STATISTICS_SUMMARY_H
