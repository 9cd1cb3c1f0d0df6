// The duty cycle and the state levels against their straightforward versions, bit for bit, on seeded
// samples of every size class up to 2^20: each vector path of the count on its own, and both routines
// through their entry points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/processor_features.h"
#include "statistics/duty_cycle.h"
#include "reference_statistics.h"
#include "support/bit_exact.h"
#include "support/random_samples.h"
#include "support/vector_paths.h"
#include "tolvuxu.h"

namespace {

using tolvuxu::test::comparisonSizes;
using tolvuxu::test::randomSamples;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

::testing::AssertionResult sameResult(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

// Thresholds at the edges of the ordered comparison, and one equal to a sample.
std::vector<double> thresholdsFor(const std::vector<double>& samples) {
  std::vector<double> thresholds = {0.0, -0.0, 0.25, kNaN, kInf, -kInf, 0x1p-1074};
  if (!samples.empty()) thresholds.push_back(samples[samples.size() / 2]);
  return thresholds;
}

// Each path of the count on its own, and the duty cycle through its entry point, which takes the widest.
class CountPathTest : public ::testing::TestWithParam<tolvuxu::internal::VectorPath> {
 protected:
  void SetUp() override {
    if (GetParam() != tolvuxu::internal::VectorPath::avx2) return;
    if (const char* reason = tolvuxu::test::avx2SkipReason(tolvuxu::internal::processorHasAvx2())) {
      GTEST_SKIP() << reason;
    }
  }

  static uint32_t countBelow(const double* samples, uint32_t n, double threshold) {
    return GetParam() == tolvuxu::internal::VectorPath::avx2
               ? tolvuxu::internal::countBelowThresholdAvx2(samples, n, threshold)
               : tolvuxu::internal::countBelowThresholdSse2(samples, n, threshold);
  }
};

TEST_P(CountPathTest, CountsTheSamplesBelowTheThreshold) {
  for (uint32_t n : comparisonSizes()) {
    for (double specialRate : {0.0, 0.2}) {
      const std::vector<double> samples = randomSamples(n + 1, n * 7 + 1, -1.0, 1.0, specialRate);
      for (double threshold : thresholdsFor(samples)) {
        // From the first sample, and from the second, so that the vector loads start off their alignment.
        for (uint32_t offset : {0u, 1u}) {
          SCOPED_TRACE(::testing::Message() << "n " << n << ", offset " << offset << ", specials " << specialRate
                                            << ", threshold " << threshold);
          const double* const first = samples.data() + offset;
          ASSERT_EQ(tolvuxu::reference::countBelowThreshold(first, n, threshold), countBelow(first, n, threshold));
          if (n == 0) continue;
          double duty = -1.0;
          tolvDoubleDutyCycleWithThreshold(first, threshold, n, &duty);
          ASSERT_TRUE(tolvuxu::test::sameBits(tolvuxu::reference::dutyCycle(first, n, threshold), duty));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, CountPathTest,
                         ::testing::Values(tolvuxu::internal::VectorPath::sse2, tolvuxu::internal::VectorPath::avx2),
                         [](const ::testing::TestParamInfo<tolvuxu::internal::VectorPath>& path) {
                           return std::string(path.param == tolvuxu::internal::VectorPath::sse2 ? "SSE2" : "AVX2");
                         });

struct LevelInput {
  const char* label;
  std::vector<double> (*make)(size_t n, uint64_t seed);
};

std::vector<double> withZeroExtremes(size_t n, uint64_t seed, double low, double high) {
  std::vector<double> samples = randomSamples(n, seed, low, high);
  for (size_t i = 0; i < n; i += 5) samples[i] = i % 2 == 0 ? 0.0 : -0.0;
  return samples;
}

const LevelInput kLevelInputs[] = {
    {"two levels", [](size_t n, uint64_t seed) { return tolvuxu::test::twoLevelSamples(n, seed, -0.5, 3.0, 0.2); }},
    {"uniform", [](size_t n, uint64_t seed) { return randomSamples(n, seed, -1e3, 1e3); }},
    {"special values", [](size_t n, uint64_t seed) { return randomSamples(n, seed, -1.0, 1.0, 0.02); }},
    {"zeros of both signs as the maximum", [](size_t n, uint64_t seed) { return withZeroExtremes(n, seed, -1.0, 0.0); }},
    {"zeros of both signs as the minimum", [](size_t n, uint64_t seed) { return withZeroExtremes(n, seed, 0.0, 1.0); }},
    {"subnormal range", [](size_t n, uint64_t seed) { return randomSamples(n, seed, 0.0, 0x1p-1070); }},
    {"range beyond the largest double",
     [](size_t n, uint64_t seed) {
       std::vector<double> samples = randomSamples(n, seed, -1.0, 1.0);
       if (n > 2) samples[n / 3] = std::numeric_limits<double>::max(), samples[n / 2] = -samples[n / 3];
       return samples;
     }},
    {"two levels further apart than the largest double",
     [](size_t n, uint64_t seed) { return tolvuxu::test::twoLevelSamples(n, seed, -1e308, 1e308, 1e306); }},
    {"range beyond the largest double with special values",
     [](size_t n, uint64_t seed) {
       std::vector<double> samples = randomSamples(n, seed, -1.7, 1.7, 0.02);
       for (double& sample : samples) sample = std::fabs(sample) <= 1.7 ? sample * 1e308 : sample;
       samples[0] = 1.0;
       return samples;
     }},
    {"subnormal two levels",
     [](size_t n, uint64_t seed) { return tolvuxu::test::twoLevelSamples(n, seed, -1e-310, 2e-310, 1e-312); }},
    // Bins near 2^-1024 wide, on either side of the width whose reciprocal overflows.
    {"range about 1024 times 2^-1024",
     [](size_t n, uint64_t seed) {
       std::vector<double> samples = randomSamples(n, seed, 0.0, 0x1p-1014);
       samples[0] = 0.0, samples[n - 1] = 0x1p-1014;
       return samples;
     }},
};

// The state levels, histogram and status of `samples` in `bins` bins against the reference.
void expectTheReferenceStateLevels(const std::vector<double>& samples, int32_t bins) {
  const auto n = static_cast<int32_t>(samples.size());
  const auto expected = tolvuxu::reference::stateLevels(samples.data(), n, bins);
  std::vector<int32_t> histogram(static_cast<size_t>(bins), -7);
  double high = -1.0, low = -1.0, amplitude = -1.0;
  const int32_t status = tolvFindStateHisto(samples.data(), n, bins, histogram.data(), &high, &low, &amplitude);
  ASSERT_EQ(expected.status, status);
  if (status != 0) return;
  EXPECT_EQ(expected.histogram, histogram);
  EXPECT_TRUE(sameResult(expected.high, high));
  EXPECT_TRUE(sameResult(expected.low, low));
  EXPECT_TRUE(sameResult(expected.amplitude, amplitude));
}

TEST(StatisticsReference, StateLevelsMatchTheSampleBySampleHistogram) {
  for (const LevelInput& input : kLevelInputs) {
    for (uint32_t n : comparisonSizes()) {
      if (n == 0) continue;
      const std::vector<double> samples = input.make(n, n * 13 + 5);
      const std::vector<int32_t> allBins = {1, 3, 10, 100, 1024, 1025}, fewBins = {100, 1024};
      for (int32_t bins : n <= 65537 ? allBins : fewBins) {
        SCOPED_TRACE(::testing::Message() << input.label << ", n " << n << ", bins " << bins);
        expectTheReferenceStateLevels(samples, bins);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A NaN at every position of 8 to 16 samples: in each lane of the vector loops, in the samples past
// the last whole vector, and as sample 0, from which every lane starts. A NaN never replaces an
// extreme, so a ramp keeps its range and a flat signal stays flat whichever lane the NaN meets, and a
// peak and a trough met in an earlier vector stay the extremes when the NaN comes in a later one; it
// counts as high against any threshold.
struct NaNPattern {
  const char* label;
  double (*sample)(size_t i, size_t n, size_t peak);
  bool peakMoves;  // run with the peak at every position, the trough half the samples on
};

const NaNPattern kNaNPatterns[] = {
    {"ramp", [](size_t i, size_t, size_t) { return static_cast<double>(i); }, false},
    {"descending ramp", [](size_t i, size_t, size_t) { return -static_cast<double>(i); }, false},
    {"flat", [](size_t, size_t, size_t) { return 2.0; }, false},
    {"peak and trough",
     [](size_t i, size_t n, size_t peak) { return i == peak ? 5.0 : i == (peak + n / 2) % n ? -3.0 : 1.0; }, true},
};

// The duty cycle's count paths and the state levels of `samples` against the reference.
void expectTheReferenceResults(const std::vector<double>& samples) {
  const auto n = static_cast<uint32_t>(samples.size());
  for (double threshold : {0.5, 2.0, 4.5}) {
    const uint32_t expected = tolvuxu::reference::countBelowThreshold(samples.data(), n, threshold);
    EXPECT_EQ(expected, tolvuxu::internal::countBelowThresholdSse2(samples.data(), n, threshold));
    if (tolvuxu::internal::processorHasAvx2()) {
      EXPECT_EQ(expected, tolvuxu::internal::countBelowThresholdAvx2(samples.data(), n, threshold));
    }
  }
  for (int32_t bins : {1, 3, 10}) {
    SCOPED_TRACE(::testing::Message() << "bins " << bins);
    expectTheReferenceStateLevels(samples, bins);
  }
}

TEST(StatisticsReference, ANaNAtAnyPositionOfTheVectorPathsIsSkippedAsTheReferenceSkipsIt) {
  for (const NaNPattern& pattern : kNaNPatterns) {
    for (size_t n = 8; n <= 16; ++n) {
      for (size_t peak = 0; peak < (pattern.peakMoves ? n : 1); ++peak) {
        for (size_t position = 0; position < n; ++position) {
          SCOPED_TRACE(::testing::Message() << pattern.label << ", n " << n << ", peak at " << peak << ", NaN at "
                                            << position);
          std::vector<double> samples(n);
          for (size_t i = 0; i < n; ++i) samples[i] = pattern.sample(i, n, peak);
          samples[position] = kNaN;
          expectTheReferenceResults(samples);
        }
      }
    }
  }
}

}  // namespace
