// DC and AC estimation beside their floors: the Hanning window's recurrence, which no windowed pass
// can outrun, and for the AC estimate two of them followed by one chain of dependent additions.
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdint.h>

#include <random>
#include <vector>

#include "bench_support.h"
#include "tolvuxu.h"

namespace {

// 1.5 + 2·sin(2π·5·i/N) with uniform noise of up to 0.01.
std::vector<double> waveform(int64_t n) {
  std::mt19937_64 generator(20240818);
  std::uniform_real_distribution<double> noise(-0.01, 0.01);
  std::vector<double> samples(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    samples[i] = 1.5 + 2.0 * sin(6.283185307179586 * 5.0 * static_cast<double>(i) / static_cast<double>(n)) +
                 noise(generator);
  }
  return samples;
}

// The ⌊N/2⌋ steps of the Hanning window's turning term, with nothing stored: each step waits for the
// last, so this is what any pass through the window costs at least. `start` enters the first cosine
// part, so that a second recurrence can be made to wait for a first.
double windowRecurrence(int64_t n, double start) {
  const double count = static_cast<double>(n);
  const double half = sin(3.141592653589793 / count);
  const double alpha = 2.0 * half * half;
  const double beta = sin(6.283185307179586 / count);
  double c = start;
  double s = 0.0;
  for (int64_t i = 0; i < n / 2; ++i) {
    const double previous = c;
    c = previous - (previous * alpha + s * beta);
    s = s - (s * alpha - previous * beta);
  }
  return c + s;
}

void estimateDCBench(benchmark::State& state) {
  const std::vector<double> samples = waveform(state.range(0));
  double dc = 0.0;
  for (auto _ : state) {
    estimateDC(samples.data(), static_cast<uint32_t>(samples.size()), &dc);
    benchmark::DoNotOptimize(dc);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The count is made opaque on every call, so that the recurrence, which reads no sample, is not
// computed once outside the timing.
void windowRecurrenceFloor(benchmark::State& state) {
  for (auto _ : state) {
    int64_t n = state.range(0);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(windowRecurrence(n, -0.5));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void estimateACDCBench(benchmark::State& state) {
  const std::vector<double> samples = waveform(state.range(0));
  double ac = 0.0, dc = 0.0;
  for (auto _ : state) {
    estimateACDC(samples.data(), static_cast<uint32_t>(samples.size()), &ac, &dc);
    benchmark::DoNotOptimize(ac);
    benchmark::DoNotOptimize(dc);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two recurrences, the second started from the first's end (r - r is 0.0 but not folded, so it waits
// for r), then N dependent additions started from the second's end.
void twoRecurrencesAndAddsFloor(benchmark::State& state) {
  const std::vector<double> samples = waveform(state.range(0));
  for (auto _ : state) {
    int64_t n = state.range(0);
    benchmark::DoNotOptimize(n);
    const double first = windowRecurrence(n, -0.5);
    const double second = windowRecurrence(n, -0.5 + (first - first));
    double sum = second - second;
    for (double sample : samples) sum = sum + sample;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

[[maybe_unused]] const bool kRegistered = [] {
  using tolvuxu::bench::registerAtSizes;
  registerAtSizes("estimateDC", "tolvuxu", estimateDCBench);
  registerAtSizes("estimateDC", "floor:window_recurrence", windowRecurrenceFloor);
  registerAtSizes("estimateACDC", "tolvuxu", estimateACDCBench);
  registerAtSizes("estimateACDC", "floor:two_recurrences_and_adds", twoRecurrencesAndAddsFloor);
  return true;
}();

}  // namespace
