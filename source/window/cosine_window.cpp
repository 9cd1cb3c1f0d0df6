// Generalized cosine-sum window, and the Hanning window among them, applied to samples in place or on
// the way into a copy.
#include "window/cosine_window.h"

#include <math.h>

#include <type_traits>
#include <utility>

#include "frame/floating_point_mode.h"
#include "frame/scratch_array.h"
#include "frame/status.h"
#include "statistics/running_sum.h"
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

// The per-term tables of one window in its scratch `state`: the sine parts, the cosine parts, α and β,
// K doubles each (index 0 of α and β unused: term 0 never turns).
template <typename TermCount>
void prepareTables(int32_t n, const double* coefficients, TermCount termCount, double* state) {
  double* const cosine = state + termCount;
  double* const alpha = cosine + termCount;
  double* const beta = alpha + termCount;
  for (int32_t k = 0; k < termCount; ++k) cosine[k] = static_cast<double>(1 - 2 * (k % 2)) * coefficients[k];
  const double count = static_cast<double>(n);
  for (int32_t k = 1; k < termCount; ++k) {
    const double s = sin((static_cast<double>(k) * kPi) / count);
    alpha[k] = 2.0 * s * s;
    beta[k] = sin((static_cast<double>(k) * kTwoPi) / count);
  }
}

// One step of every turning term of one window's tables.
template <typename TermCount>
void step(TermCount termCount, double* tables) {
  double* const sine = tables;
  double* const cosine = sine + termCount;
  const double* const alpha = cosine + termCount;
  const double* const beta = alpha + termCount;
  for (int32_t k = 1; k < termCount; ++k) {
    const double c = cosine[k];
    const double s = sine[k];
    cosine[k] = c - (c * alpha[k] + s * beta[k]);
    sine[k] = s - (s * alpha[k] - c * beta[k]);
  }
}

// The last step of an even count, for its middle sample: nothing reads the sine parts after it.
template <typename TermCount>
void stepCosines(TermCount termCount, double* tables) {
  const double* const sine = tables;
  double* const cosine = tables + termCount;
  const double* const alpha = cosine + termCount;
  const double* const beta = alpha + termCount;
  for (int32_t k = 1; k < termCount; ++k) cosine[k] = cosine[k] - (cosine[k] * alpha[k] + sine[k] * beta[k]);
}

// The recurrences of kWindows windows of the same count, side by side: each has its own tables and
// steps them exactly as it would alone (they share nothing, so two of them only overlap in the
// processor). `sweep` receives each window's value of sample 0, of each pair i and N - i for
// i = 1 .. ⌊(N - 1)/2⌋ in turn, and of the middle sample of an even count, which takes one more step.
template <int kWindows, typename TermCount, typename Tables, typename Sweep>
[[gnu::always_inline]] inline void stepRecurrences(int32_t n, TermCount termCount, Tables& tables, Sweep& sweep) {
  double values[kWindows];
  for (int w = 0; w < kWindows; ++w) values[w] = windowValue(tables[w] + termCount, termCount);
  sweep.first(values);
  const int32_t pairs = (n - 1) / 2;
  for (int32_t i = 1; i <= pairs; ++i) {
    for (int w = 0; w < kWindows; ++w) {
      step(termCount, tables[w]);
      values[w] = windowValue(tables[w] + termCount, termCount);
    }
    sweep.pair(i, values);
  }
  if (n % 2 == 0) {
    for (int w = 0; w < kWindows; ++w) {
      stepCosines(termCount, tables[w]);
      values[w] = windowValue(tables[w] + termCount, termCount);
    }
    sweep.middle(values);
  }
}

// The periodic window by the trigonometric recurrence: term k's cosine and sine parts, which start at
// (-1)^k·a_k and 0, are rotated at every step by the angle 2πk/N through α = 2·sin²(πk/N) and
// β = sin(2πk/N), so each window evaluates 2·(K - 1) sines and no cosine whatever N is. Every product
// and difference is rounded on its own in the written order, c - (c·α + s·β); that order, not the
// closed form, fixes the bits (a cosine per sample, or (c - c·α) - s·β, rounds differently). Each
// window value serves samples i and N - i. `states` are the windows' zero-filled scratch tables.
//
// The term count is an int32_t, or a compile-time constant for the Hanning window and the other small
// ones: their tables are then stepped in locals, so that the turning terms stay in registers from step
// to step (a store to the samples could otherwise be taken to reach them), and written back at the end;
// the operations are the same.
//
// Inlined into each caller, so that a sweep's running sum stays in a register too: an out-of-line sweep
// would be reached through memory that a store to the samples could be taken to reach.
template <int kWindows, typename TermCount, typename Sweep>
[[gnu::always_inline]] inline void runCosineSums(int32_t n, const double* coefficients, TermCount termCount, double* const (&states)[kWindows],
                   Sweep& sweep) {
  for (double* state : states) prepareTables(n, coefficients, termCount, state);
  if constexpr (std::is_same_v<TermCount, int32_t>) {
    stepRecurrences<kWindows>(n, termCount, states, sweep);
  } else {
    constexpr int32_t kTables = 4 * TermCount::value;
    double tables[kWindows][kTables];
    for (int w = 0; w < kWindows; ++w) {
      for (int32_t k = 0; k < kTables; ++k) tables[w][k] = states[w][k];
    }
    stepRecurrences<kWindows>(n, termCount, tables, sweep);
    for (int w = 0; w < kWindows; ++w) {
      for (int32_t k = 0; k < kTables; ++k) states[w][k] = tables[w][k];
    }
  }
}

// Each sample multiplied by its window value in place, the value first: W · x.
struct InPlace {
  static constexpr bool kHanningOnly = false;
  double* samples;
  int32_t n;
  void first(const double (&value)[1]) { samples[0] = value[0] * samples[0]; }
  void pair(int32_t i, const double (&value)[1]) {
    samples[i] = value[0] * samples[i];
    samples[n - i] = value[0] * samples[n - i];
  }
  void middle(const double (&value)[1]) { samples[n / 2] = value[0] * samples[n / 2]; }
};

// The sums below run in index order from +0.0: the first half as the recurrence yields it, the second
// half, which it yields from the end backwards, once it has finished; this is where it starts.
int32_t secondHalf(int32_t n) { return n - (n - 1) / 2; }

// The window applied on the way from `source` to `destination`, W · x, and the running sum of the
// windowed values.
struct SummedCopy {
  static constexpr bool kHanningOnly = true;
  const double* source;
  double* destination;
  int32_t n;
  double sum = 0.0;

  void first(const double (&value)[1]) {
    destination[0] = value[0] * source[0];
    sum = addToSum(sum, destination[0]);
  }
  void pair(int32_t i, const double (&value)[1]) {
    const double head = value[0] * source[i];
    destination[i] = head;
    destination[n - i] = value[0] * source[n - i];
    sum = addToSum(sum, head);
  }
  void middle(const double (&value)[1]) {
    destination[n / 2] = value[0] * source[n / 2];
    sum = addToSum(sum, destination[n / 2]);
  }
  double total() {
    for (int32_t i = secondHalf(n); i < n; ++i) sum = addToSum(sum, destination[i]);
    return sum;
  }
};

// Two windows side by side: the running sum of the first one's W · x, as SummedCopy, and the second
// one's values kept for later. `destination` holds the second window's value of sample i at i for the
// first half and the middle, and the first window's value of sample i at i for the second half, whose
// products W · x the sum takes once the recurrences have finished.
struct SummedCopyKeepingSecond {
  const double* source;
  double* destination;
  int32_t n;
  double sum = 0.0;

  void first(const double (&values)[2]) {
    sum = addToSum(sum, values[0] * source[0]);
    destination[0] = values[1];
  }
  void pair(int32_t i, const double (&values)[2]) {
    sum = addToSum(sum, values[0] * source[i]);
    destination[n - i] = values[0];
    destination[i] = values[1];
  }
  void middle(const double (&values)[2]) {
    sum = addToSum(sum, values[0] * source[n / 2]);
    destination[n / 2] = values[1];
  }
  double total() {
    for (int32_t i = secondHalf(n); i < n; ++i) sum = addToSum(sum, destination[i] * source[i]);
    return sum;
  }
};

// The checks and the identity window of the cosine window; `samples` is the array the window writes,
// tested for null with the coefficients. False where the window is not to run.
bool windowAccepted(const double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status) {
  if (isFailed(status)) return false;
  if (n < 1 || k < 1) return rejectArguments(status, kStatusInvalidCount), false;
  if (samples == nullptr || coefficients == nullptr) return rejectArguments(status, kStatusNullArgument), false;
  // An ordered comparison: a NaN coefficient takes the general path and turns every sample into NaN.
  return !(k == 1 && coefficients[0] == 1.0);
}

// Term counts up to this, the Hanning window's among them, have a recurrence of their own with the
// count known at compile time; larger ones step their tables where they lie.
constexpr int32_t kFixedTermCounts = 8;

template <typename Sweep, int32_t... kCounts>
void runWithTermCount(int32_t n, const double* coefficients, int32_t k, double* const (&states)[1], Sweep& sweep,
                      std::integer_sequence<int32_t, kCounts...>) {
  const bool fixed =
      ((k == kCounts + 1 &&
        (runCosineSums(n, coefficients, std::integral_constant<int32_t, kCounts + 1>{}, states, sweep), true)) ||
       ...);
  if (!fixed) runCosineSums(n, coefficients, k, states, sweep);
}

// The cosine window with `sweep`: the checks, the scratch of its tables, the recurrence.
template <typename Sweep>
void applyCosineWindow(const double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status,
                       Sweep& sweep) {
  if (!windowAccepted(samples, n, coefficients, k, status)) return;
  ScratchArray state(4 * static_cast<uint64_t>(k));
  if (state.outOfMemory()) return reportFailure(status, kStatusOutOfMemory);
  double* const states[1] = {state.data()};
  if constexpr (Sweep::kHanningOnly) {
    // A sweep that only the Hanning window drives runs its recurrence alone here, inlined into the
    // caller, whose running sum then stays in a register.
    runCosineSums(n, coefficients, std::integral_constant<int32_t, kHanningCoefficientCount>{}, states, sweep);
  } else {
    runWithTermCount(n, coefficients, k, states, sweep, std::make_integer_sequence<int32_t, kFixedTermCounts>{});
  }
}

}  // namespace

double sumOfHanningWindowed(const double* source, double* destination, int32_t n, int32_t* status) {
  SummedCopy sweep{source, destination, n};
  applyCosineWindow(destination, n, kHanningCoefficients, kHanningCoefficientCount, status, sweep);
  return isFailed(status) ? 0.0 : sweep.total();
}

double sumOfHanningWindowedKeepingSecond(const double* source, double* destination, int32_t n, int32_t* status,
                                         bool* secondKept) {
  *secondKept = false;
  if (!windowAccepted(destination, n, kHanningCoefficients, kHanningCoefficientCount, status)) return 0.0;
  ScratchArray first(4 * static_cast<uint64_t>(kHanningCoefficientCount));
  if (first.outOfMemory()) {
    reportFailure(status, kStatusOutOfMemory);
    return 0.0;
  }
  // The second window passes the same checks; only its scratch can fail, and then the first runs alone.
  ScratchArray second(4 * static_cast<uint64_t>(kHanningCoefficientCount));
  const std::integral_constant<int32_t, kHanningCoefficientCount> terms;
  if (second.outOfMemory()) {
    SummedCopy sweep{source, destination, n};
    double* const states[1] = {first.data()};
    runCosineSums(n, kHanningCoefficients, terms, states, sweep);
    return sweep.total();
  }
  SummedCopyKeepingSecond sweep{source, destination, n};
  double* const states[2] = {first.data(), second.data()};
  runCosineSums(n, kHanningCoefficients, terms, states, sweep);
  *secondKept = true;
  return sweep.total();
}

double applySecondHanningWindow(const double* source, double level, double* destination, int32_t n) {
  double sum = 0.0;
  const int32_t pairs = (n - 1) / 2;
  destination[0] = destination[0] * (source[0] - level);
  sum = addToSum(sum, destination[0]);
  for (int32_t i = 1; i <= pairs; ++i) {
    const double value = destination[i];
    destination[i] = value * (source[i] - level);
    destination[n - i] = value * (source[n - i] - level);
    sum = addToSum(sum, destination[i]);
  }
  if (n % 2 == 0) {
    destination[n / 2] = destination[n / 2] * (source[n / 2] - level);
    sum = addToSum(sum, destination[n / 2]);
  }
  for (int32_t i = secondHalf(n); i < n; ++i) sum = addToSum(sum, destination[i]);
  return sum;
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

void nTOLVUX100_genCosWin(double* samples, int32_t n, const double* coefficients, int32_t k, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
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
