// The Hanning window on the way from samples into their copy, for the estimators that sum the windowed
// values: one pass instead of a copy, the window and a sum.
#ifndef TOLVUXU_WINDOW_COSINE_WINDOW_H
#define TOLVUXU_WINDOW_COSINE_WINDOW_H

#include <stdint.h>

namespace tolvuxu::internal {

// As nTOLVUX100_genCosWin with the Hanning coefficients on `destination` once it holds a copy of
// `source` (n elements each): the same checks, scratch and status, and the same values, w[i] · source[i]
// (or w[i] · (source[i] - level)). Returns the running sum of the windowed values in index order from
// +0.0, or 0.0 when the window fails or the status is negative on entry.
double sumOfHanningWindowed(const double* source, double* destination, int32_t n, int32_t* status);
double sumOfHanningWindowedDeviations(const double* source, double level, double* destination, int32_t n,
                                      int32_t* status);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_WINDOW_COSINE_WINDOW_H
