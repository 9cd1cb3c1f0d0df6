// Seeded inputs for comparing a fast routine with its straightforward reference: sizes around every
// vector width and unrolling, and samples mixed with the values that break careless vector code.
#ifndef TOLVUXU_TESTS_RANDOM_SAMPLES_H
#define TOLVUXU_TESTS_RANDOM_SAMPLES_H

#include <stdint.h>

#include <limits>
#include <random>
#include <vector>

namespace tolvuxu::test {

// 0 to 40, then 2^k - 1, 2^k and 2^k + 1 up to 2^20.
inline std::vector<uint32_t> comparisonSizes() {
  std::vector<uint32_t> sizes;
  for (uint32_t n = 0; n <= 40; ++n) sizes.push_back(n);
  for (uint32_t k = 6; k <= 20; ++k) {
    for (uint32_t n : {(1u << k) - 1, 1u << k, (1u << k) + 1}) sizes.push_back(n);
  }
  return sizes;
}

inline const std::vector<double>& specialValues() {
  static const std::vector<double> values = {
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
      0.0,                                      -0.0,
      0x1p-1074,                                -0x1p-1074,
      0x1p-1022,                                std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),      1.0,
  };
  return values;
}

// Uniform in [low, high); with `specialRate` > 0 that share of the samples is a special value instead.
inline std::vector<double> randomSamples(size_t n, uint64_t seed, double low, double high, double specialRate = 0.0) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  std::uniform_int_distribution<size_t> pick(0, specialValues().size() - 1);
  std::vector<double> samples(n);
  for (double& sample : samples) sample = chance(generator) < specialRate ? specialValues()[pick(generator)] : value(generator);
  return samples;
}

// A two-level waveform: runs of random length at `low` and `high`, each sample off its level by up to
// `noise`.
inline std::vector<double> twoLevelSamples(size_t n, uint64_t seed, double low, double high, double noise) {
  std::mt19937_64 generator(seed);
  std::uniform_real_distribution<double> offset(-noise, noise);
  std::uniform_int_distribution<int> runLength(1, 40);
  std::vector<double> samples(n);
  bool atHigh = false;
  for (size_t i = 0; i < n;) {
    for (int run = runLength(generator); run > 0 && i < n; --run, ++i) samples[i] = (atHigh ? high : low) + offset(generator);
    atHigh = !atHigh;
  }
  return samples;
}

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_RANDOM_SAMPLES_H
