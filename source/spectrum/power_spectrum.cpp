// Normalised two-sided power spectrum, computed in place through the real FFT.
#include <stdint.h>

#include <bit>

#include "frame/floating_point_mode.h"
#include "frame/scratch_array.h"
#include "frame/status.h"
#include "spectrum/split_radix.h"
#include "tolvuxu.h"

using namespace tolvuxu::internal;

extern "C" {

// |X_k|^2 / N^2 from the packed half-spectrum: each power is (re * re + im * im) multiplied by the
// reciprocal 1 / (N * N) taken once (not divided by N^2), computed for k = 0 ... N/2 and mirrored to
// N - k. The powers are formed in the transform's last stage, which produces the two halves of each
// bin together, so the imaginary parts need no saving; the routine still takes its one scratch array
// of N doubles from the platform, and refuses the call when that cannot be had.
void nTOLVUX100_computeSpectrum(double* data, int32_t count, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (data == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (count < 1) return rejectArguments(status, kStatusInvalidCount);
  if (count == 1) {
    data[0] = data[0] * data[0];
    return;
  }
  // Checked here, as the transform checks it, so that a refused count takes no scratch storage.
  if (!std::has_single_bit(static_cast<uint32_t>(count))) return rejectArguments(status, kStatusInvalidCount);

  ScratchArray scratch(static_cast<uint64_t>(count));
  if (scratch.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  const double size = static_cast<double>(count);
  const double scale = 1.0 / (size * size);
  splitRadixPowers(data, std::countr_zero(static_cast<uint32_t>(count)), scale, fastestVectorPath());
}

void computeSpectrum(double* data, int32_t count) { callWithFreshStatus(nTOLVUX100_computeSpectrum, data, count); }

}  // extern "C"
