// Generalized cosine-sum window, and the Hanning window among them, applied to samples in place or on
// the way into a copy.
#include "window/cosine_window.h"

#include <math.h>

#include <type_traits>

#include "frame/scratch_array.h"
#include "frame/status.h"
#include "tolvuxu.h"
#include "window/hanning_coefficients.h"

namespace tolvuxu::internal {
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

// The steps of the recurrence over the four tables of the turning terms: `sweep` receives the window
// value of sample 0, of each pair i and N - i for i = 1 .. ⌊(N - 1)/2⌋ in turn, and of the middle sample
// of an even count, which takes one more step (nothing reads the sine parts after it).
template <typename TermCount, typename Sweep>
void stepRecurrence(int32_t n, TermCount termCount, double* sine, double* cosine, const double* alpha,
                    const double* beta, Sweep& sweep) {
  sweep.first(windowValue(cosine, termCount));
  const int32_t pairs = (n - 1) / 2;
  for (int32_t i = 1; i <= pairs; ++i) {
    for (int32_t k = 1; k < termCount; ++k) {
      const double c = cosine[k];
      const double s = sine[k];
      cosine[k] = c - (c * alpha[k] + s * beta[k]);
      sine[k] = s - (s * alpha[k] - c * beta[k]);
    }
    sweep.pair(i, windowValue(cosine, termCount));
  }
  if (n % 2 == 0) {
    for (int32_t k = 1; k < termCount; ++k) cosine[k] = cosine[k] - (cosine[k] * alpha[k] + sine[k] * beta[k]);
    sweep.middle(windowValue(cosine, termCount));
  }
}

// The periodic window by the trigonometric recurrence: term k's cosine and sine parts, which start at
// (-1)^k·a_k and 0, are rotated at every step by the angle 2πk/N through α = 2·sin²(πk/N) and
// β = sin(2πk/N), so the call evaluates 2·(K - 1) sines and no cosine whatever N is. Every product and
// difference is rounded on its own in the written order, c - (c·α + s·β); that order, not the closed
// form, fixes the bits (a cosine per sample, or (c - c·α) - s·β, rounds differently). Each window
// value serves samples i and N - i. `state` holds four zero-filled tables of K doubles: the sine parts,
// the cosine parts, α and β (index 0 of α and β unused: term 0 never turns).
//
// The term count is an int32_t, or a compile-time constant for the Hanning window: its tables are then
// stepped in locals, so that the turning term stays in registers from step to step (a store to the
// samples could otherwise be taken to reach them), and written back at the end; the operations are the
// same.
template <typename TermCount, typename Sweep>
void runCosineSum(int32_t n, const double* coefficients, TermCount termCount, double* state, Sweep& sweep) {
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

  if constexpr (std::is_same_v<TermCount, int32_t>) {
    stepRecurrence(n, termCount, sine, cosine, alpha, beta, sweep);
  } else {
    constexpr int32_t kTables = 4 * TermCount::value;
    double tables[kTables];
    for (int32_t k = 0; k < kTables; ++k) tables[k] = state[k];
    stepRecurrence(n, termCount, tables, tables + termCount, tables + 2 * termCount, tables + 3 * termCount, sweep);
    for (int32_t k = 0; k < kTables; ++k) state[k] = tables[k];
  }
}

// Each sample multiplied by its window value in place, the value first: W · x.
struct InPlace {
  double* samples;
  int32_t n;
  void first(double value) { samples[0] = value * samples[0]; }
  void pair(int32_t i, double value) {
    samples[i] = value * samples[i];
    samples[n - i] = value * samples[n - i];
  }
  void middle(double value) { samples[n / 2] = value * samples[n / 2]; }
};

// The window applied on the way from `source` to `destination`, to each sample or to the sample less
// `level` (W · (x - level)), and the running sum of the windowed values in index order: the values of
// the first half are added as the recurrence yields them, those of the second half, which it yields from
// the end backwards, once it has finished.
template <bool kLessLevel>
struct SummedCopy {
  const double* source;
  double* destination;
  int32_t n;
  double level;
  double sum = 0.0;

  double taken(int32_t i) const {
    if constexpr (kLessLevel) return source[i] - level;
    return source[i];
  }
  void first(double value) {
    destination[0] = value * taken(0);
    sum = sum + destination[0];
  }
  void pair(int32_t i, double value) {
    const double head = value * taken(i);
    destination[i] = head;
    destination[n - i] = value * taken(n - i);
    sum = sum + head;
  }
  void middle(double value) {
    destination[n / 2] = value * taken(n / 2);
    sum = sum + destination[n / 2];
  }
  double total() {
    for (int32_t i = n - (n - 1) / 2; i < n; ++i) sum = sum + destination[i];
    return sum;
  }
};

// The checks, the identity window and the scratch of the cosine window, then the recurrence with
// `sweep`; `samples` is the array the window writes, tested for null with the coefficients.
template <typename Sweep>
void applyCosineWindow(const double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status,
                       Sweep& sweep) {
  if (isFailed(status)) return;
  if (n < 1 || k < 1) return rejectArguments(status, kStatusInvalidCount);
  if (samples == nullptr || coefficients == nullptr) return rejectArguments(status, kStatusNullArgument);
  // An ordered comparison: a NaN coefficient takes the general path and turns every sample into NaN.
  if (k == 1 && coefficients[0] == 1.0) return;
  ScratchArray state(4 * static_cast<uint64_t>(k));
  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  if (k == kHanningCoefficientCount) {
    runCosineSum(n, coefficients, std::integral_constant<int32_t, kHanningCoefficientCount>{}, state.data(), sweep);
  } else {
    runCosineSum(n, coefficients, k, state.data(), sweep);
  }
}

template <bool kLessLevel>
double sumOfHanningWindowed(const double* source, double level, double* destination, int32_t n, int32_t* status) {
  SummedCopy<kLessLevel> sweep{source, destination, n, level};
  applyCosineWindow(destination, n, kHanningCoefficients, kHanningCoefficientCount, status, sweep);
  return isFailed(status) ? 0.0 : sweep.total();
}

}  // namespace

double sumOfHanningWindowed(const double* source, double* destination, int32_t n, int32_t* status) {
  return sumOfHanningWindowed<false>(source, 0.0, destination, n, status);
}

double sumOfHanningWindowedDeviations(const double* source, double level, double* destination, int32_t n,
                                      int32_t* status) {
  return sumOfHanningWindowed<true>(source, level, destination, n, status);
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

void nTOLVUX100_genCosWin(double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status) {
  InPlace sweep{samples, n};
  applyCosineWindow(samples, n, coefficients, k, status, sweep);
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
