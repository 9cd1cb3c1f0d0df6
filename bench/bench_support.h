// What every benchmark file shares: the sizes, seeded inputs, the registration under the names that
// scripts/bench groups by (<operation>/<implementation>/<N>, the implementation being tolvuxu,
// peer:<name> or floor:<name>), the timing of routines that work in place, and the two floors that
// bound any routine reading its samples once: a streaming read and one chain of dependent additions.
#ifndef TOLVUXU_BENCH_BENCH_SUPPORT_H
#define TOLVUXU_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>
#include <immintrin.h>

#include <bit>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace tolvuxu::bench {

inline constexpr int64_t kSizes[] = {int64_t{1} << 8, int64_t{1} << 12, int64_t{1} << 16, int64_t{1} << 20};

using Samples = std::vector<double>;
using Routine = void (*)(benchmark::State&);

// Uniform in [-1, 1): no zero, subnormal or non-finite value, whose timing could differ.
inline Samples seededSamples(int64_t n, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Samples samples(static_cast<size_t>(n));
  for (double& sample : samples) sample = uniform(generator);
  return samples;
}

inline std::vector<int32_t> seededIntegers(int64_t n, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::uniform_int_distribution<int32_t> uniform(-1000000, 1000000);
  std::vector<int32_t> samples(static_cast<size_t>(n));
  for (int32_t& sample : samples) sample = uniform(generator);
  return samples;
}

// `<operation>/<implementation>` at every size; the routine reads N from state.range(0).
inline benchmark::internal::Benchmark* registerAtSizes(const std::string& operation, const std::string& implementation,
                                                       Routine routine) {
  auto* benchmark = benchmark::RegisterBenchmark((operation + "/" + implementation).c_str(), routine);
  for (int64_t n : kSizes) benchmark->Arg(n);
  return benchmark;
}

// For a routine that overwrites its input: every implementation of the operation, floors included, is
// registered this way and timed by timeOnFreshCopies, so that all are timed alike.
inline benchmark::internal::Benchmark* registerInPlaceAtSizes(const std::string& operation,
                                                              const std::string& implementation, Routine routine) {
  return registerAtSizes(operation, implementation, routine)->UseManualTime();
}

// A caller-owned work array aligned for any vector width, as FFTW's plans and a careful caller have it.
class AlignedArray {
 public:
  explicit AlignedArray(int64_t n)
      : data_(static_cast<double*>(::operator new[](static_cast<size_t>(n) * sizeof(double), std::align_val_t{64}))) {}
  AlignedArray(const AlignedArray&) = delete;
  AlignedArray& operator=(const AlignedArray&) = delete;
  ~AlignedArray() { ::operator delete[](data_, std::align_val_t{64}); }
  double* data() const { return data_; }

 private:
  double* data_;
};

// Times call(x, n) on an aligned copy of N seeded samples, made afresh before each call and outside
// the timed span, which is the call alone between two clock readings. One untimed call comes first,
// so that every repetition measures repeated calls, not the first touch of the memory they take.
template <typename Call>
void timeOnFreshCopies(benchmark::State& state, uint64_t seed, Call call) {
  using Clock = std::chrono::steady_clock;
  const int64_t n = state.range(0);
  const Samples input = seededSamples(n, seed);
  AlignedArray work(n);
  memcpy(work.data(), input.data(), input.size() * sizeof(double));
  call(work.data(), n);
  for (auto _ : state) {
    memcpy(work.data(), input.data(), input.size() * sizeof(double));
    benchmark::ClobberMemory();
    // A count the compiler cannot see through: a floor that reads no sample (the trigonometry alone)
    // would otherwise be computed once, outside the timed span.
    int64_t count = n;
    benchmark::DoNotOptimize(count);
    const auto start = Clock::now();
    call(work.data(), count);
    benchmark::ClobberMemory();
    const auto stop = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

// Every sample's bits pass through integer sums, four vectors of four at a time: the widest loads the
// processor has, no chain of dependent additions holding them back, or two lanes a load without AVX2.
// Faster than the compiler's own vectors of a plain loop, this is the streaming read that every routine
// is held to; the duty cycle's count compares in the same widths.
__attribute__((target("avx2"))) inline uint64_t streamReadAvx2(const double* samples, int64_t n) {
  __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    sum0 = _mm256_add_epi64(sum0, _mm256_castpd_si256(_mm256_loadu_pd(samples + i)));
    sum1 = _mm256_add_epi64(sum1, _mm256_castpd_si256(_mm256_loadu_pd(samples + i + 4)));
    sum2 = _mm256_add_epi64(sum2, _mm256_castpd_si256(_mm256_loadu_pd(samples + i + 8)));
    sum3 = _mm256_add_epi64(sum3, _mm256_castpd_si256(_mm256_loadu_pd(samples + i + 12)));
  }
  const __m256i total = _mm256_add_epi64(_mm256_add_epi64(sum0, sum1), _mm256_add_epi64(sum2, sum3));
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
  uint64_t sum = static_cast<uint64_t>(_mm_cvtsi128_si64(half) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
  for (; i < n; ++i) {
    uint64_t bits;
    memcpy(&bits, samples + i, sizeof bits);
    sum += bits;
  }
  return sum;
}

inline uint64_t streamReadSse2(const double* samples, int64_t n) {
  uint64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) {
    uint64_t bits;
    memcpy(&bits, samples + i, sizeof bits);
    sum += bits;
  }
  return sum;
}

inline uint64_t streamRead(const double* samples, int64_t n) {
  return __builtin_cpu_supports("avx2") ? streamReadAvx2(samples, n) : streamReadSse2(samples, n);
}

// One accumulator, each addition waiting for the one before: the least time that any running sum of
// N samples in index order can take.
inline double dependentAdds(const double* samples, int64_t n) {
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i) sum = sum + samples[i];
  return sum;
}

inline void streamReadFloor(benchmark::State& state) {
  const Samples samples = seededSamples(state.range(0), 1);
  for (auto _ : state) benchmark::DoNotOptimize(streamRead(samples.data(), state.range(0)));
}

inline void dependentAddsFloor(benchmark::State& state) {
  const Samples samples = seededSamples(state.range(0), 1);
  for (auto _ : state) benchmark::DoNotOptimize(dependentAdds(samples.data(), state.range(0)));
}

}  // namespace tolvuxu::bench

#endif  // TOLVUXU_BENCH_BENCH_SUPPORT_H
