// What every benchmark file shares: the sizes, seeded inputs, the registration under the names that
// scripts/bench groups by (<operation>/<implementation>/<N>, the implementation being tolvuxu,
// peer:<name> or floor:<name>), the timing of routines that work in place, and the two floors that
// bound any routine reading its samples once: a streaming read and one chain of dependent additions.
#ifndef TOLVUXU_BENCH_BENCH_SUPPORT_H
#define TOLVUXU_BENCH_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>
#include <stdint.h>
#include <string.h>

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

// Reads every sample once with no dependency between the reads: the bits are OR-ed into eight
// accumulators, which the compiler may spread over vector lanes (an integer OR, unlike a
// floating-point sum, may be regrouped).
inline uint64_t streamRead(const double* samples, int64_t n) {
  uint64_t lanes[8] = {};
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int k = 0; k < 8; ++k) lanes[k] |= std::bit_cast<uint64_t>(samples[i + k]);
  }
  for (; i < n; ++i) lanes[0] |= std::bit_cast<uint64_t>(samples[i]);
  uint64_t bits = 0;
  for (uint64_t lane : lanes) bits |= lane;
  return bits;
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
