// Population standard deviation (divisor N).
#include "statistics/population_standard_deviation.h"

#include <math.h>

#include "frame/floating_point_mode.h"
#include "frame/status.h"
#include "statistics/running_sum.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {

// Two passes, each a single accumulator in index order: the mean by a true division of the running
// sum, then the sum of squared deviations, divided by the count before the square root. A one-pass
// formula or partial sums would round differently. A count of 0 gives 0/0, a NaN.
double populationStandardDeviationOfSum(const double* samples, uint32_t count, double sum) {
  const double n = static_cast<double>(count);
  const double mean = sum / n;
  double squares = 0.0;
  for (uint32_t i = 0; i < count; ++i) {
    const double deviation = samples[i] - mean;
    squares = squares + deviation * deviation;
  }
  return sqrt(squares / n);
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

void nTOLVUX100_populationStandardDeviation(const double* samples, uint32_t count, double* result, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (samples == nullptr || result == nullptr) return rejectArguments(status, kStatusNullArgument);
  *result = populationStandardDeviationOfSum(samples, count, runningSum(samples, count));
}

void tolvPopulationStandardDeviation(const double* samples, uint32_t count, double* result) {
  callWithFreshStatus(nTOLVUX100_populationStandardDeviation, samples, count, result);
}

}  // extern "C"
