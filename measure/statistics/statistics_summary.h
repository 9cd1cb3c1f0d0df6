// The descriptive statistics of one series: what the core's reductions give, in one chain of calls.
#ifndef TOLVUXU_MEASURE_STATISTICS_SUMMARY_H
#define TOLVUXU_MEASURE_STATISTICS_SUMMARY_H

#include <optional>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// The mean, deviation, DC and AC levels, state levels from a histogram of `bins` bins and the duty
// cycle about `threshold`, or about the midpoint of the state levels when none is given. Throws an
// Error for the first refusal by the core, and for a histogram that cannot be stored.
tolvm_statistics_result summarizeSamples(tolvuxu::ArrayView<const double> samples, int32_t bins,
                                         std::optional<double> threshold);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_STATISTICS_SUMMARY_H
