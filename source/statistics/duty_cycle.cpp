// Duty cycle of a two-level waveform against a threshold.
#include "frame/status.h"
#include "tolvuxu.h"

using namespace tolvuxu::internal;

extern "C" {

// Counts the samples that are not below the threshold with the ordered comparison threshold > sample,
// so a sample equal to the threshold, and every comparison with a NaN, counts as high; then one true
// division of the high count by the count. (Written as "not below", never as "at or above": the two
// differ for NaN.)
void nTOLVUX100_doubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count,
                                             double* duty, int32_t* status) {
  if (isFailed(status)) return;
  if (count == 0) return rejectArguments(status, kStatusInvalidCount);
  if (samples == nullptr || duty == nullptr) return rejectArguments(status, kStatusNullArgument);
  uint32_t high = 0;
  for (uint32_t i = 0; i < count; ++i) high += !(threshold > samples[i]);
  *duty = static_cast<double>(high) / static_cast<double>(count);
}

void tolvDoubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count, double* duty) {
  callWithFreshStatus(nTOLVUX100_doubleDutyCycleWithThreshold, samples, threshold, count, duty);
}

}  // extern "C"
