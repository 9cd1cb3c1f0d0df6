// The DC pass that both estimators share, on an array they own and let it overwrite.
#ifndef TOLVUXU_WINDOW_DC_AC_ESTIMATION_H
#define TOLVUXU_WINDOW_DC_AC_ESTIMATION_H

#include <stdint.h>

namespace tolvuxu::internal {

// Windows `samples` in place and stores twice their mean in *dc; 0.0 when the window fails (a count
// of 0, or of 2^31 or more, which the window takes as signed), nothing when the status is negative on
// entry.
void estimateDCInPlace(double* samples, uint32_t n, double* dc, int32_t* status);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_WINDOW_DC_AC_ESTIMATION_H
