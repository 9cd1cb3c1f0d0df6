// The straightforward transcription of the real FFT and the power spectrum: every loop in the order
// that the transform's steps are written in, one butterfly at a time, the twiddles of each group taken
// by four sine and cosine calls. The library's fast transform must give its bits exactly.
#ifndef TOLVUXU_REFERENCE_REAL_FFT_H
#define TOLVUXU_REFERENCE_REAL_FFT_H

#include <stdint.h>

namespace tolvuxu::reference {

// count = 2^m, m >= 1.
void realFft(double* x, int64_t count, int32_t m);

// The normalised powers |X_k|^2 / N^2 of count = 2^m >= 2 samples, in place.
void powerSpectrum(double* x, int64_t count, int32_t m);

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_REAL_FFT_H
