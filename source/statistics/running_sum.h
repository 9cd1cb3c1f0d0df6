// The library's one way to add up samples: a single accumulator from +0.0, in increasing index order,
// each addition rounded to double. Pairwise, blocked or compensated sums would round differently, so
// every routine whose result is a sum of samples uses this one.
#ifndef TOLVUXU_STATISTICS_RUNNING_SUM_H
#define TOLVUXU_STATISTICS_RUNNING_SUM_H

#include <stdint.h>

namespace tolvuxu::internal {

// Each element is converted to double (exactly, for 32-bit integers) before it is added.
template <typename Element>
inline double runningSum(const Element* samples, uint64_t count) {
  double sum = 0.0;
  for (uint64_t i = 0; i < count; ++i) sum = sum + static_cast<double>(samples[i]);
  return sum;
}

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_STATISTICS_RUNNING_SUM_H
