// The Hanning window and a four-term cosine-sum window beside their floor: the trigonometric
// recurrence alone, which turns each term once per pair of samples and adds the terms up, without
// reading or writing a sample. No peer computes this recurrence.
#include <math.h>

#include <bit>

#include "bench_support.h"
#include "tolvuxu.h"

namespace {

using namespace tolvuxu::bench;

constexpr double kHanning[] = {0.5, 0.5};
constexpr double kBlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};
constexpr int kMaxTerms = 4;

// The window values of the library's recurrence for N samples: term k starts at (-1)^k a_k and turns
// by the angle 2 pi k / N at every step; the values are folded into bits that nothing waits for.
uint64_t windowRecurrence(const double* coefficients, int terms, int64_t n) {
  double cosine[kMaxTerms], sine[kMaxTerms] = {}, alpha[kMaxTerms], beta[kMaxTerms];
  for (int k = 0; k < terms; ++k) {
    cosine[k] = (k % 2 == 0 ? 1.0 : -1.0) * coefficients[k];
    const double s = sin((static_cast<double>(k) * 3.141592653589793) / static_cast<double>(n));
    alpha[k] = 2.0 * s * s;
    beta[k] = sin((static_cast<double>(k) * 6.283185307179586) / static_cast<double>(n));
  }
  uint64_t bits = 0;
  for (int64_t i = 1; i <= n / 2; ++i) {
    double value = cosine[0];
    for (int k = 1; k < terms; ++k) {
      const double c = cosine[k];
      const double s = sine[k];
      cosine[k] = c - (c * alpha[k] + s * beta[k]);
      sine[k] = s - (s * alpha[k] - c * beta[k]);
      value = value + cosine[k];
    }
    bits ^= std::bit_cast<uint64_t>(value);
  }
  return bits;
}

template <typename Call>
void onFreshCopies(benchmark::State& state, Call call) {
  timeOnFreshCopies(state, 3, call);
}

template <const double* coefficients, int terms>
void window(benchmark::State& state) {
  onFreshCopies(state, [](double* x, int64_t n) { tolvGenCosWin(x, static_cast<int32_t>(n), coefficients, terms); });
}

template <const double* coefficients, int terms>
void recurrence(benchmark::State& state) {
  onFreshCopies(state, [](double*, int64_t n) { benchmark::DoNotOptimize(windowRecurrence(coefficients, terms, n)); });
}

[[maybe_unused]] const bool kRegistered = [] {
  registerInPlaceAtSizes("hanning", "tolvuxu", [](benchmark::State& state) {
    onFreshCopies(state, [](double* x, int64_t n) { tolvHanning(x, static_cast<int32_t>(n)); });
  });
  registerInPlaceAtSizes("hanning", "floor:window_recurrence", recurrence<kHanning, 2>);
  registerInPlaceAtSizes("genCosWin_terms4", "tolvuxu", window<kBlackmanHarris, 4>);
  registerInPlaceAtSizes("genCosWin_terms4", "floor:window_recurrence", recurrence<kBlackmanHarris, 4>);
  return true;
}();

}  // namespace
