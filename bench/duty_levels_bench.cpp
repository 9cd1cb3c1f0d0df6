// Duty cycle and state levels beside what bounds them: a streaming read of the samples, a vectorised
// count of the samples below the threshold, and GSL's histogram of the same samples and bins.
#include <benchmark/benchmark.h>
#include <gsl/gsl_histogram.h>
#include <immintrin.h>
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tolvuxu.h"

namespace {

constexpr int32_t kBins = 100;
constexpr double kThreshold = 0.5;

// A noisy two-level waveform: runs of 0 and 1 of random length, each sample off its level by up to 0.1.
std::vector<double> twoLevelSamples(int64_t n) {
  std::mt19937_64 generator(20240817);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  std::uniform_int_distribution<int> runLength(1, 64);
  std::vector<double> samples(static_cast<size_t>(n));
  double level = 0.0;
  for (int64_t i = 0; i < n;) {
    for (int run = runLength(generator); run > 0 && i < n; --run, ++i) samples[i] = level + noise(generator);
    level = 1.0 - level;
  }
  return samples;
}

// The samples below the threshold, four comparisons of four lanes at a time, each true lane
// subtracting -1 from its accumulator.
__attribute__((target("avx2"))) int64_t vectorCount(const double* samples, int64_t n, double threshold) {
  const __m256d limit = _mm256_set1_pd(threshold);
  __m256i below0 = _mm256_setzero_si256(), below1 = below0, below2 = below0, below3 = below0;
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256d v0 = _mm256_loadu_pd(samples + i), v1 = _mm256_loadu_pd(samples + i + 4);
    const __m256d v2 = _mm256_loadu_pd(samples + i + 8), v3 = _mm256_loadu_pd(samples + i + 12);
    below0 = _mm256_sub_epi64(below0, _mm256_castpd_si256(_mm256_cmp_pd(limit, v0, _CMP_GT_OQ)));
    below1 = _mm256_sub_epi64(below1, _mm256_castpd_si256(_mm256_cmp_pd(limit, v1, _CMP_GT_OQ)));
    below2 = _mm256_sub_epi64(below2, _mm256_castpd_si256(_mm256_cmp_pd(limit, v2, _CMP_GT_OQ)));
    below3 = _mm256_sub_epi64(below3, _mm256_castpd_si256(_mm256_cmp_pd(limit, v3, _CMP_GT_OQ)));
  }
  const __m256i total = _mm256_add_epi64(_mm256_add_epi64(below0, below1), _mm256_add_epi64(below2, below3));
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
  int64_t count = _mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half));
  for (; i < n; ++i) count += threshold > samples[i];
  return count;
}

void dutyCycle(benchmark::State& state) {
  const std::vector<double> samples = twoLevelSamples(state.range(0));
  double duty = 0.0;
  for (auto _ : state) {
    tolvDoubleDutyCycleWithThreshold(samples.data(), kThreshold, static_cast<uint32_t>(samples.size()), &duty);
    benchmark::DoNotOptimize(duty);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void vectorCountFloor(benchmark::State& state) {
  const std::vector<double> samples = twoLevelSamples(state.range(0));
  // Without AVX2 the compiler's own vectorisation of the plain count stands in.
  const bool avx2 = __builtin_cpu_supports("avx2");
  for (auto _ : state) {
    int64_t below = 0;
    if (avx2) {
      below = vectorCount(samples.data(), state.range(0), kThreshold);
    } else {
      for (double sample : samples) below += kThreshold > sample;
    }
    benchmark::DoNotOptimize(below);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void stateLevels(benchmark::State& state) {
  const std::vector<double> samples = twoLevelSamples(state.range(0));
  std::vector<int32_t> histogram(kBins);
  double high = 0.0, low = 0.0, amplitude = 0.0;
  for (auto _ : state) {
    tolvFindStateHisto(samples.data(), static_cast<int32_t>(samples.size()), kBins, histogram.data(), &high, &low,
                       &amplitude);
    benchmark::DoNotOptimize(amplitude);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// GSL's histogram of the same samples over the same bins, its uniform ranges set on every call (which
// also clears it); the upper edge is the next double above the largest sample, which GSL's half-open
// last bin would otherwise refuse. The extremes are found once, outside the timing.
void gslHistogram(benchmark::State& state) {
  const std::vector<double> samples = twoLevelSamples(state.range(0));
  const auto [minimum, maximum] = std::minmax_element(samples.begin(), samples.end());
  gsl_histogram* histogram = gsl_histogram_alloc(kBins);
  for (auto _ : state) {
    gsl_histogram_set_ranges_uniform(histogram, *minimum, nextafter(*maximum, INFINITY));
    for (double sample : samples) gsl_histogram_increment(histogram, sample);
    benchmark::DoNotOptimize(histogram->bin);
  }
  gsl_histogram_free(histogram);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

[[maybe_unused]] const bool kRegistered = [] {
  using tolvuxu::bench::registerAtSizes;
  registerAtSizes("dutyCycle", "tolvuxu", dutyCycle);
  registerAtSizes("dutyCycle", "floor:stream_read", tolvuxu::bench::streamReadFloor);
  registerAtSizes("dutyCycle", "floor:vector_count", vectorCountFloor);
  registerAtSizes("findStateHisto", "tolvuxu", stateLevels);
  registerAtSizes("findStateHisto", "peer:gsl_histogram", gslHistogram);
  registerAtSizes("findStateHisto", "floor:stream_read", tolvuxu::bench::streamReadFloor);
  return true;
}();

}  // namespace
