// The count behind the duty cycle, in the two instruction sets it runs in.
#ifndef TOLVUXU_STATISTICS_DUTY_CYCLE_H
#define TOLVUXU_STATISTICS_DUTY_CYCLE_H

#include <stdint.h>

namespace tolvuxu::internal {

// The number of samples for which threshold > sample, the ordered comparison: equality and every
// comparison with a NaN do not count. Counts are integers, so the samples may be compared in any order
// and in vector lanes; both paths give the same count. The AVX2 one needs a processor that has it.
uint32_t countBelowThresholdSse2(const double* samples, uint32_t count, double threshold);
uint32_t countBelowThresholdAvx2(const double* samples, uint32_t count, double threshold);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_STATISTICS_DUTY_CYCLE_H
