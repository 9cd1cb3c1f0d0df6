// The state levels of a series from the core's histogram, for the statistics and the pulses alike:
// the one place that bounds how many bins a caller may ask for.
#ifndef TOLVUXU_MEASURE_STATISTICS_HISTOGRAM_LEVELS_H
#define TOLVUXU_MEASURE_STATISTICS_HISTOGRAM_LEVELS_H

#include <stdint.h>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// chain.stateLevels(samples, bins) for a count of bins up to TOLVM_MOST_HISTOGRAM_BINS, so that a
// mistyped count is refused at once rather than after the histogram has taken gigabytes; more is
// refused with TOLVM_ERROR_INVALID_ARGUMENT ("<function>: options->bins is N; a histogram takes at most
// 16777216 bins"). A count below 1 is the core's to refuse.
tolvuxu::StateLevels histogramLevels(tolvuxu::StatusChain& chain, tolvuxu::ArrayView<const double> samples, int32_t bins,
                                     const char* function);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_STATISTICS_HISTOGRAM_LEVELS_H
