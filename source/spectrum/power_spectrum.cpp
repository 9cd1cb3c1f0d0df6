// Normalised two-sided power spectrum, computed in place through the real FFT.
#include <stdint.h>

#include <bit>

#include "frame/scratch_array.h"
#include "frame/status.h"
#include "tolvuxu.h"

using namespace tolvuxu::internal;

extern "C" {

// |X_k|^2 / N^2 from the packed half-spectrum: each power is (re * re + im * im) multiplied by the
// reciprocal 1 / (N * N) taken once (not divided by N^2), computed for k = 0 ... N/2 and mirrored to
// N - k. The imaginary parts are saved first, since the powers are written over them.
void nTOLVUX100_computeSpectrum(double* data, int32_t count, int32_t* status) {
  if (isFailed(status)) return;
  if (data == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (count < 1) return rejectArguments(status, kStatusInvalidCount);
  if (count == 1) {
    data[0] = data[0] * data[0];
    return;
  }
  // Checked here as well as by the transform, so that a refused count takes no scratch storage.
  if (!std::has_single_bit(static_cast<uint32_t>(count))) return rejectArguments(status, kStatusInvalidCount);

  const int64_t n = count;
  const int64_t half = n / 2;
  ScratchArray imaginary(static_cast<uint64_t>(n));
  if (imaginary.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  nTOLVUX100_realFFT(data, count, std::countr_zero(static_cast<uint32_t>(count)), status);
  if (isFailed(status)) return;

  double* const im = imaginary.data();
  for (int64_t k = 1; k < half; ++k) im[k] = data[n - k];
  const double size = static_cast<double>(n);
  const double scale = 1.0 / (size * size);
  data[0] = (data[0] * data[0]) * scale;
  for (int64_t k = 1; k <= half; ++k) {
    const double re = data[k];
    const double power = (re * re + im[k] * im[k]) * scale;
    data[k] = power;
    data[n - k] = power;
  }
}

void computeSpectrum(double* data, int32_t count) { callWithFreshStatus(nTOLVUX100_computeSpectrum, data, count); }

}  // extern "C"
