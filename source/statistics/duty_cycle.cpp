// Duty cycle of a two-level waveform against a threshold.
#include "frame/status.h"
#include "tolvuxu.h"

using namespace tolvuxu::internal;

extern "C" {

// Counts the samples that are not below the threshold by the ordered comparison threshold > sample, so
// equality and every comparison with a NaN count as high (sample >= threshold would count a NaN as
// low), then divides that count by the count, a true division.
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
