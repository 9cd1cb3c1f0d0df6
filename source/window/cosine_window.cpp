// Generalized cosine-sum window, and the Hanning window among them, applied to samples in place.
#include <math.h>

#include <type_traits>

#include "frame/scratch_array.h"
#include "frame/status.h"
#include "tolvuxu.h"
#include "window/hanning_coefficients.h"

using namespace tolvuxu::internal;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// One accumulator from term 0's cosine part, adding the other terms' in index order.
template <typename TermCount>
double windowValue(const double* cosine, TermCount termCount) {
  double value = cosine[0];
  for (int32_t k = 1; k < termCount; ++k) value = value + cosine[k];
  return value;
}

// The periodic window by the trigonometric recurrence: term k's cosine and sine parts, which start at
// (-1)^k·a_k and 0, are rotated at every step by the angle 2πk/N through α = 2·sin²(πk/N) and
// β = sin(2πk/N), so the call evaluates 2·(K - 1) sines and no cosine whatever N is. Every product and
// difference is rounded on its own in the written order, c - (c·α + s·β); that order, not the closed
// form, fixes the bits (a cosine per sample, or (c - c·α) - s·β, rounds differently). Each window
// value serves samples i and N - i. `state` holds four zero-filled tables of K doubles: the sine
// parts, the cosine parts, α and β (index 0 of α and β unused: term 0 never turns).
//
// The term count is an int32_t, or a compile-time constant for the Hanning window: its one turning
// term then stays in registers from step to step (`state` is this call's own scratch, which no sample
// store can reach); the operations are the same.
template <typename TermCount>
void applyCosineSum(double* samples, int32_t n, const double* coefficients, TermCount termCount,
                    double* __restrict state) {
  double* const sine = state;
  double* const cosine = sine + termCount;
  double* const alpha = cosine + termCount;
  double* const beta = alpha + termCount;

  for (int32_t k = 0; k < termCount; ++k) cosine[k] = static_cast<double>(1 - 2 * (k % 2)) * coefficients[k];
  const double count = static_cast<double>(n);
  for (int32_t k = 1; k < termCount; ++k) {
    const double s = sin((static_cast<double>(k) * kPi) / count);
    alpha[k] = 2.0 * s * s;
    beta[k] = sin((static_cast<double>(k) * kTwoPi) / count);
  }

  samples[0] = windowValue(cosine, termCount) * samples[0];
  const int32_t pairs = (n - 1) / 2;
  for (int32_t i = 1; i <= pairs; ++i) {
    for (int32_t k = 1; k < termCount; ++k) {
      const double c = cosine[k];
      const double s = sine[k];
      cosine[k] = c - (c * alpha[k] + s * beta[k]);
      sine[k] = s - (s * alpha[k] - c * beta[k]);
    }
    const double value = windowValue(cosine, termCount);
    samples[i] = value * samples[i];
    samples[n - i] = value * samples[n - i];
  }
  if (n % 2 == 0) {
    // The middle sample of an even count takes one more step; nothing reads the sine parts after it.
    for (int32_t k = 1; k < termCount; ++k) cosine[k] = cosine[k] - (cosine[k] * alpha[k] + sine[k] * beta[k]);
    samples[n / 2] = windowValue(cosine, termCount) * samples[n / 2];
  }
}

}  // namespace

extern "C" {

void nTOLVUX100_genCosWin(double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status) {
  if (isFailed(status)) return;
  if (n < 1 || k < 1) return rejectArguments(status, kStatusInvalidCount);
  if (samples == nullptr || coefficients == nullptr) return rejectArguments(status, kStatusNullArgument);
  // An ordered comparison: a NaN coefficient takes the general path and turns every sample into NaN.
  if (k == 1 && coefficients[0] == 1.0) return;
  ScratchArray state(4 * static_cast<uint64_t>(k));
  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  if (k == kHanningCoefficientCount) {
    applyCosineSum(samples, n, coefficients, std::integral_constant<int32_t, kHanningCoefficientCount>{}, state.data());
  } else {
    applyCosineSum(samples, n, coefficients, k, state.data());
  }
}

void tolvGenCosWin(double* samples, int32_t n, const double* coefficients, int32_t k) {
  callWithFreshStatus(nTOLVUX100_genCosWin, samples, n, coefficients, k);
}

void nTOLVUX100_hanning(double* samples, int32_t n, int32_t* status) {
  nTOLVUX100_genCosWin(samples, n, kHanningCoefficients, kHanningCoefficientCount, status);
}

void tolvHanning(double* samples, int32_t n) {
  callWithFreshStatus(nTOLVUX100_genCosWin, samples, n, kHanningCoefficients, kHanningCoefficientCount);
}

}  // extern "C"
