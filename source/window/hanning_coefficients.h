// The Hanning window as a cosine-sum window, 0.5 - 0.5·cos(2πi/N): its coefficients are given without
// their signs, like every coefficient set the cosine window takes, and always passed with the count 2.
#ifndef TOLVUXU_WINDOW_HANNING_COEFFICIENTS_H
#define TOLVUXU_WINDOW_HANNING_COEFFICIENTS_H

#include <stdint.h>

namespace tolvuxu::internal {

inline constexpr double kHanningCoefficients[] = {0.5, 0.5};
inline constexpr int32_t kHanningCoefficientCount = 2;

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_WINDOW_HANNING_COEFFICIENTS_H
