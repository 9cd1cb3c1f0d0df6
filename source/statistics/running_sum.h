// The library's one way to add up samples: a single accumulator from +0.0, in increasing index order,
// each addition rounded to double. Pairwise, blocked or compensated sums would round differently, so
// every routine whose result is a sum of samples uses this one.
#ifndef TOLVUXU_STATISTICS_RUNNING_SUM_H
#define TOLVUXU_STATISTICS_RUNNING_SUM_H

#include <stdint.h>

namespace tolvuxu::internal {

// sum + value with the running sum as the first operand, which on x86 is the one whose NaN the result
// keeps when both are NaN, so that a sum keeps the first NaN it meets in index order. Written as a plain
// addition the compiler may swap the operands (they commute but for that NaN), and two passes adding
// the same values, such as the DC level of either estimator, could then end with different NaNs.
inline double addToSum(double sum, double value) {
#if defined(__x86_64__)
  __asm__("addsd %1, %0" : "+x"(sum) : "x"(value));
  return sum;
#else
  return sum + value;
#endif
}

// Each element is converted to double (exactly, for 32-bit integers) before it is added.
template <typename Element>
inline double runningSum(const Element* samples, uint64_t count) {
  double sum = 0.0;
  for (uint64_t i = 0; i < count; ++i) sum = addToSum(sum, static_cast<double>(samples[i]));
  return sum;
}

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_STATISTICS_RUNNING_SUM_H
