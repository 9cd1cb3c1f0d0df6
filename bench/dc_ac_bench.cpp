// DC and AC estimation beside their floors: the Hanning window's recurrence, which no windowed pass
// can outrun, and for the AC estimate the chains of dependent operations that it cannot overlap: its
// two recurrences side by side, then the sums that wait for each other.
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

// The two windows' recurrences stepped side by side, as the AC and DC estimate steps them: two
// independent chains of the steps windowRecurrence takes. `secondStart` is opaque, so that the second
// is not merged into the first.
double pairedWindowRecurrences(int64_t n, double firstStart, double secondStart) {
  const double count = static_cast<double>(n);
  const double half = sin(3.141592653589793 / count);
  const double alpha = 2.0 * half * half;
  const double beta = sin(6.283185307179586 / count);
  double c1 = firstStart, s1 = 0.0;
  double c2 = secondStart, s2 = 0.0;
  for (int64_t i = 0; i < n / 2; ++i) {
    const double previous1 = c1;
    c1 = previous1 - (previous1 * alpha + s1 * beta);
    s1 = s1 - (s1 * alpha - previous1 * beta);
    const double previous2 = c2;
    c2 = previous2 - (previous2 * alpha + s2 * beta);
    s2 = s2 - (s2 * alpha - previous2 * beta);
  }
  return (c1 + s1) + (c2 + s2);
}

// What the AC and DC estimate must wait for, in its order: the paired recurrences; the second half
// of the DC sum in index order, whose first term takes the recurrence's last value; the sum of the
// windowed deviations, which waits for the DC level; and the sum of the squared deviations about
// their mean, which waits for that sum. Each chain starts from the last one's end (r - r is 0.0 but
// not folded, so it waits for r): N/2 recurrence steps, then 2.5·N dependent additions.
void pairedRecurrencesAndSumsFloor(benchmark::State& state) {
  const std::vector<double> samples = waveform(state.range(0));
  for (auto _ : state) {
    int64_t n = state.range(0);
    benchmark::DoNotOptimize(n);
    double secondStart = -0.5;
    benchmark::DoNotOptimize(secondStart);
    const double recurrences = pairedWindowRecurrences(n, -0.5, secondStart);
    double dcSum = recurrences - recurrences;
    for (size_t i = samples.size() / 2; i < samples.size(); ++i) dcSum = dcSum + samples[i];
    double deviationSum = dcSum - dcSum;
    for (double sample : samples) deviationSum = deviationSum + sample;
    const double mean = deviationSum / static_cast<double>(n);
    double squares = 0.0;
    for (double sample : samples) {
      const double deviation = sample - mean;
      squares = squares + deviation * deviation;
    }
    benchmark::DoNotOptimize(squares);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

[[maybe_unused]] const bool kRegistered = [] {
  using tolvuxu::bench::registerAtSizes;
  registerAtSizes("estimateDC", "tolvuxu", estimateDCBench);
  registerAtSizes("estimateDC", "floor:window_recurrence", windowRecurrenceFloor);
  registerAtSizes("estimateACDC", "tolvuxu", estimateACDCBench);
  registerAtSizes("estimateACDC", "floor:paired_recurrences_and_sums", pairedRecurrencesAndSumsFloor);
  return true;
}();

}  // namespace
