// The Hanning window on the way from samples into their copy, for the estimators that sum the windowed
// values: one pass instead of a copy, the window and a sum; and the AC and DC estimate's two windows
// with their recurrences side by side.
#ifndef TOLVUXU_WINDOW_COSINE_WINDOW_H
#define TOLVUXU_WINDOW_COSINE_WINDOW_H

#include <stdint.h>

namespace tolvuxu::internal {

// As nTOLVUX100_genCosWin with the Hanning coefficients on `destination` once it holds a copy of
// `source` (n elements each): the same checks, scratch and status, and the same values,
// w[i] · source[i]. Returns the running sum of the windowed values in index order from +0.0, or 0.0
// when the window fails or the status is negative on entry.
double sumOfHanningWindowed(const double* source, double* destination, int32_t n, int32_t* status);

// For the AC and DC estimate, whose second window (of the samples less the first one's level) waits
// for that level only in its products, not in its recurrence: the sum of sumOfHanningWindowed, with the
// second window's scratch taken after the first one's and its recurrence run beside the first's, its
// values kept in `destination` (whose contents are then these values, not the windowed samples) for
// applySecondHanningWindow. *secondKept is false where the second scratch could not be had (the caller
// reports that once the first level is stored: the first window has run alone) or the first window
// failed.
double sumOfHanningWindowedKeepingSecond(const double* source, double* destination, int32_t n, int32_t* status,
                                         bool* secondKept);

// The kept second window applied: destination[i] = w[i] · (source[i] - level), the level subtracted
// first as from a copy of the samples. Returns the running sum of these values in index order from +0.0.
double applySecondHanningWindow(const double* source, double level, double* destination, int32_t n);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_WINDOW_COSINE_WINDOW_H
