// The DC pass that both estimators share.
#ifndef TOLVUXU_WINDOW_DC_AC_ESTIMATION_H
#define TOLVUXU_WINDOW_DC_AC_ESTIMATION_H

#include <stdint.h>

namespace tolvuxu::internal {

// Writes the Hanning-windowed samples into `copy` (n elements, which the caller owns) and stores twice
// their mean in *dc; 0.0 when the window fails (a count of 0, or of 2^31 or more, which the window takes
// as signed), nothing when the status is negative on entry. With `secondKept`, the copy keeps the second
// window of the AC estimate instead (sumOfHanningWindowedKeepingSecond).
void estimateDCThroughCopy(const double* samples, double* copy, uint32_t n, double* dc, int32_t* status,
                           bool* secondKept = nullptr);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_WINDOW_DC_AC_ESTIMATION_H
