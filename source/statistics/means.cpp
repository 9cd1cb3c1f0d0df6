// Arithmetic means of double and 32-bit integer readings.
#include "frame/floating_point_mode.h"
#include "frame/status.h"
#include "statistics/running_sum.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// One running sum in index order, then a true division by the count (not a multiplication by its
// reciprocal). A count of 0 reads nothing and gives 0.0 / 0.0, a quiet NaN.
template <typename Element>
void mean(const Element* samples, uint32_t count, double* mean, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (samples == nullptr || mean == nullptr) return rejectArguments(status, kStatusNullArgument);
  *mean = runningSum(samples, count) / static_cast<double>(count);
}

}  // namespace
}  // namespace tolvuxu::internal

using tolvuxu::internal::callWithFreshStatus;

extern "C" {

void nTOLVUX100_doubleMean(const double* samples, uint32_t count, double* mean, int32_t* status) {
  tolvuxu::internal::mean(samples, count, mean, status);
}

void nTOLVUX100_int32Mean(const int32_t* samples, uint32_t count, double* mean, int32_t* status) {
  tolvuxu::internal::mean(samples, count, mean, status);
}

void tolvDoubleMean(const double* samples, uint32_t count, double* mean) {
  callWithFreshStatus(nTOLVUX100_doubleMean, samples, count, mean);
}

void tolvSignedLongMean(const int32_t* samples, uint32_t count, double* mean) {
  callWithFreshStatus(nTOLVUX100_int32Mean, samples, count, mean);
}

}  // extern "C"
