// The population standard deviation from the running sum of its samples, for a caller that has that
// sum already.
#ifndef TOLVUXU_STATISTICS_POPULATION_STANDARD_DEVIATION_H
#define TOLVUXU_STATISTICS_POPULATION_STANDARD_DEVIATION_H

#include <stdint.h>

namespace tolvuxu::internal {

// `sum` is runningSum(samples, count): the mean is its true division by the count, then the squared
// deviations from it are summed in index order and divided by the count before the square root.
double populationStandardDeviationOfSum(const double* samples, uint32_t count, double sum);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_STATISTICS_POPULATION_STANDARD_DEVIATION_H
