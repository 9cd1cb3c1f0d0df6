// What the floating-point mode guard of every computing entry point costs. `modeGuard` is the guard
// alone around one addition, beside the addition without it: from a caller in the default mode, where
// it only reads MXCSR and compares its control bits, and from one with flush-to-zero and
// denormals-are-zero set (a program linked with -ffast-math), where it sets MXCSR and gives the
// caller's back, as it does for a caller in any other mode. (A caller with exceptions unmasked takes
// the same path; it is not timed, as the harness's own arithmetic would trap in its mode.) `<entry point>_ftzDazCaller` is
// an 8-sample call from such a caller, beside the same call from a caller in the default mode. The
// routines that work in place copy their 8 samples into the work array first, in both.
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>
#include <xmmintrin.h>

#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "frame/floating_point_mode.h"
#include "tolvuxu.h"

namespace {

constexpr uint32_t kFtzDazMxcsr = 0x1F80u | 0x8000u | 0x0040u;

// Runs the timed loop of `body` in the caller's MXCSR `mxcsr`, restoring the default after.
template <typename Body>
void inCallerMode(benchmark::State& state, uint32_t mxcsr, Body body) {
  const uint32_t saved = _mm_getcsr();
  _mm_setcsr(mxcsr);
  for (auto _ : state) body();
  _mm_setcsr(saved);
}

// The running sum's step, its operand made opaque so that the addition is made on every iteration.
double addOnce(double sum) {
  double one = 1.0;
  benchmark::DoNotOptimize(one);
  return sum + one;
}

void guarded(benchmark::State& state, uint32_t mxcsr) {
  double sum = 0.0;
  inCallerMode(state, mxcsr, [&] {
    const tolvuxu::internal::DefaultFloatingPointMode floatingPointMode;
    sum = addOnce(sum);
    benchmark::DoNotOptimize(sum);
  });
}

void unguarded(benchmark::State& state, uint32_t mxcsr) {
  double sum = 0.0;
  inCallerMode(state, mxcsr, [&] {
    sum = addOnce(sum);
    benchmark::DoNotOptimize(sum);
  });
}

struct EightSampleCall {
  const char* entryPoint;
  std::function<void(const double* samples, double* work)> call;  // work: 8 doubles for the outputs
};

const std::vector<EightSampleCall>& eightSampleCalls() {
  static const double kCoefficients[] = {0.35875, 0.48829, 0.14128, 0.01168};
  static const int32_t kIntegers[8] = {3, -1, 4, 1, -5, 9, 2, -6};
  static const double kX[8] = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
  static const std::vector<EightSampleCall> calls = {
      {"doubleMean", [](const double* s, double* w) { tolvDoubleMean(s, 8, w); }},
      {"int32Mean", [](const double*, double* w) { tolvSignedLongMean(kIntegers, 8, w); }},
      {"populationStandardDeviation", [](const double* s, double* w) { tolvPopulationStandardDeviation(s, 8, w); }},
      {"dutyCycle", [](const double* s, double* w) { tolvDoubleDutyCycleWithThreshold(s, 0.0, 8, w); }},
      {"findStateHisto",
       [](const double* s, double* w) {
         int32_t histogram[4];
         tolvFindStateHisto(s, 8, 4, histogram, w, w + 1, w + 2);
       }},
      {"hanning",
       [](const double* s, double* w) {
         memcpy(w, s, 8 * sizeof(double));
         tolvHanning(w, 8);
       }},
      {"genCosWin_terms4",
       [](const double* s, double* w) {
         memcpy(w, s, 8 * sizeof(double));
         tolvGenCosWin(w, 8, kCoefficients, 4);
       }},
      {"estimateDC", [](const double* s, double* w) { estimateDC(s, 8, w); }},
      {"estimateACDC", [](const double* s, double* w) { estimateACDC(s, 8, w, w + 1); }},
      {"realFFT",
       [](const double* s, double* w) {
         memcpy(w, s, 8 * sizeof(double));
         realFFT(w, 8, 3);
       }},
      {"computeSpectrum",
       [](const double* s, double* w) {
         memcpy(w, s, 8 * sizeof(double));
         computeSpectrum(w, 8);
       }},
      {"linearFit", [](const double* s, double* w) { linearFitCoefFor(kX, s, 8, w, w + 1); }},
      {"polyfit_order1", [](const double* s, double* w) { polyfit(kX, s, 8, w, 1); }},
  };
  return calls;
}

void eightSamples(benchmark::State& state, const EightSampleCall* call, uint32_t mxcsr) {
  const tolvuxu::bench::Samples samples = tolvuxu::bench::seededSamples(8, 1);
  tolvuxu::bench::AlignedArray work(8);
  inCallerMode(state, mxcsr, [&] {
    call->call(samples.data(), work.data());
    benchmark::ClobberMemory();
  });
}

[[maybe_unused]] const bool kRegistered = [] {
  constexpr uint32_t kDefaultMxcsr = 0x1F80u;
  benchmark::RegisterBenchmark("modeGuard/tolvuxu", guarded, kDefaultMxcsr)->Arg(1);
  benchmark::RegisterBenchmark("modeGuard/floor:unguarded_addition", unguarded, kDefaultMxcsr)->Arg(1);
  benchmark::RegisterBenchmark("modeGuard_ftzDazCaller/tolvuxu", guarded, kFtzDazMxcsr)->Arg(1);
  benchmark::RegisterBenchmark("modeGuard_ftzDazCaller/floor:unguarded_addition", unguarded, kFtzDazMxcsr)->Arg(1);
  for (const EightSampleCall& call : eightSampleCalls()) {
    const std::string operation = std::string(call.entryPoint) + "_ftzDazCaller";
    benchmark::RegisterBenchmark((operation + "/tolvuxu").c_str(), eightSamples, &call, kFtzDazMxcsr)->Arg(8);
    benchmark::RegisterBenchmark((operation + "/floor:default_mode_caller").c_str(), eightSamples, &call,
                                 kDefaultMxcsr)
        ->Arg(8);
  }
  return true;
}();

}  // namespace
