// The time-domain sine fit of the C interface's "Sine fit" section, as the internal C++ function
// that its entry point wraps.
#ifndef TOLVUXU_MEASURE_SINE_FIT_SINE_FIT_H
#define TOLVUXU_MEASURE_SINE_FIT_SINE_FIT_H

#include <stdint.h>

#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// The fit of the `count` samples by the options already read from the caller's struct; each
// sample's residual goes to `residuals` where it is not null (room for `count`), written only when
// the fit succeeds. Throws an Error for every refusal, before anything is written.
tolvm_sine_fit_result sineFit(const double* samples, int64_t count, const tolvm_sine_fit_options& options,
                              double* residuals);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_SINE_FIT_SINE_FIT_H
