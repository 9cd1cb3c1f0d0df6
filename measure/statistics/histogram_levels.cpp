/*
 * Refuses a bin count above the limit before the chain is touched, then returns the levels that
 * the caller's own chain computes; a count equal to the limit still passes.
 */
#include "histogram_levels.h"

#include <string>

#include "boundary.h"

namespace tolvuxu::measure::internal {

tolvuxu::StateLevels histogramLevels(tolvuxu::StatusChain& chain, tolvuxu::ArrayView<const double> samples, int32_t bins,
                                     const char* function) {
  if (bins > TOLVM_MOST_HISTOGRAM_BINS) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": options->bins is " + std::to_string(bins) +
                                           "; a histogram takes at most " + std::to_string(TOLVM_MOST_HISTOGRAM_BINS) + " bins");
  }
  return chain.stateLevels(samples, bins);
}

}  // namespace tolvuxu::measure::internal
