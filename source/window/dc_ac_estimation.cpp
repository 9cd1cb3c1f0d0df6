// DC level and AC (RMS) amplitude of a waveform through the Hanning window, on a scratch copy of the
// samples, which are only read.
#include "window/dc_ac_estimation.h"

#include <math.h>

#include "frame/scratch_array.h"
#include "frame/status.h"
#include "statistics/running_sum.h"
#include "tolvuxu.h"
#include "window/hanning_coefficients.h"

namespace tolvuxu::internal {

// The windowed values summed in index order into one accumulator, a true division by the count, then
// the product with 2.0, the reciprocal of the window's mean 0.5. The status goes down to the window
// unchanged; once past the entry test the DC output is written on every path.
void estimateDCInPlace(double* samples, uint32_t n, double* dc, int32_t* status) {
  if (isFailed(status)) return;
  // The window takes its count as signed 32-bit: 2^31 or more arrives negative and is rejected there.
  nTOLVUX100_genCosWin(samples, static_cast<int32_t>(n), kHanningCoefficients, kHanningCoefficientCount, status);
  double mean = 0.0;
  if (!isFailed(status)) mean = runningSum(samples, n) / static_cast<double>(n);
  *dc = mean * 2.0;
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

namespace {

constexpr double kHanningMeanSquare = 0.375;

// A copy that could not be had sets the status, and the DC pass then leaves the DC output untouched.
void estimateDCOfCopy(ScratchArray& copy, double* dc, int32_t* status) {
  if (copy.outOfMemory()) reportFailure(status, kStatusOutOfMemory);
  estimateDCInPlace(copy.data(), static_cast<uint32_t>(copy.size()), dc, status);
}

}  // namespace

extern "C" {

void nTOLVUX100_estimateDC(const double* samples, uint32_t n, double* dc, int32_t* status) {
  if (isFailed(status)) return;
  if (dc == nullptr || samples == nullptr) return rejectArguments(status, kStatusNullArgument);
  ScratchArray copy(samples, samples + n);
  estimateDCOfCopy(copy, dc, status);
}

void estimateDC(const double* samples, uint32_t n, double* dc) {
  callWithFreshStatus(nTOLVUX100_estimateDC, samples, n, dc);
}

// The DC pass, then a second pass over the samples less that level, windowed again: its population
// deviation squared, divided by the window's mean square 0.375 (a division, not a product with 8/3),
// and rooted. Any failure after the checks leaves 0.0 in the AC output.
void nTOLVUX100_estimateACDC(const double* samples, uint32_t n, double* ac, double* dc, int32_t* status) {
  if (isFailed(status)) return;
  if (ac == nullptr || dc == nullptr || samples == nullptr) return rejectArguments(status, kStatusNullArgument);
  ScratchArray copy(samples, samples + n);
  estimateDCOfCopy(copy, dc, status);

  // Re-filling undoes the first windowing and reuses the copy's storage. Only a copy that could not be
  // had asks for storage again, and its flag is not consulted: the status is negative then, so the
  // window and the deviation below do nothing and the AC output gets 0.0.
  copy.assign(samples, samples + n);
  double* const values = copy.data();
  const auto count = static_cast<uint32_t>(copy.size());
  const double level = *dc;
  for (uint32_t i = 0; i < count; ++i) values[i] = values[i] - level;
  nTOLVUX100_genCosWin(values, static_cast<int32_t>(count), kHanningCoefficients, kHanningCoefficientCount, status);
  double deviation = 0.0;
  nTOLVUX100_populationStandardDeviation(values, count, &deviation, status);
  *ac = sqrt((deviation * deviation) / kHanningMeanSquare);
}

void estimateACDC(const double* samples, uint32_t n, double* ac, double* dc) {
  callWithFreshStatus(nTOLVUX100_estimateACDC, samples, n, ac, dc);
}

}  // extern "C"
