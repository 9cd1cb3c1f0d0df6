// In-place real fast Fourier transform into the packed half-spectrum layout.
#include <stdint.h>

#include <bit>

#include "frame/floating_point_mode.h"
#include "frame/status.h"
#include "spectrum/split_radix.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// The transform is defined only for count = 2^m: any other pair would index outside the array or
// compute no transform, so it is refused before the array is read.
bool isPowerOfTwoWithLog(int32_t count, int32_t m) {
  const auto n = static_cast<uint32_t>(count);
  return std::has_single_bit(n) && m == std::countr_zero(n);
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// Sorensen's split-radix real FFT, decimation in time: bit reversal, the length-2 butterflies, then
// m - 1 L-shaped stages. Every index, operand order and constant is fixed: the twiddle angles advance
// by addition, sine and cosine are taken four times per group and stage (no table kept across stages
// or calls), the eighth-turn twiddle is a rounded constant, and each sum and product is rounded by
// itself. Another variant of the algorithm, however equivalent on paper, gives other bits; what
// splitRadixTransform reorders is only work that no other work depends on.
void nTOLVUX100_realFFT(double* data, int32_t count, int32_t m, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (data == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (count < 2) return;
  if (!isPowerOfTwoWithLog(count, m)) return rejectArguments(status, kStatusInvalidCount);
  splitRadixTransform(data, m, fastestVectorPath());
}

void realFFT(double* data, int32_t count, int32_t m) { callWithFreshStatus(nTOLVUX100_realFFT, data, count, m); }

}  // extern "C"
