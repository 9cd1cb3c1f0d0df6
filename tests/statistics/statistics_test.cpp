// Descriptive statistics through the exported entry points, checked to the bit where the order of
// operations fixes the result.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -123.0;

// The expected bits, or any NaN where a NaN is expected (its payload is the processor's).
::testing::AssertionResult sameResult(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override { vexaru::test::reset(); }
  void TearDown() override { EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u) << "statistics allocate nothing"; }
};

// ---- Means ---------------------------------------------------------------------------------------

struct DoubleMeanCase {
  const char* label;
  std::vector<double> samples;
  double expected;
};

const DoubleMeanCase kDoubleMeanCases[] = {
    // In index order the first 1.0 is lost against 1e16 and the second is not; two interleaved partial
    // sums would give 0.5.
    {"index order", {1e16, 1.0, -1e16, 1.0}, 0.25},
    {"negative zero sums from +0.0", {-0.0}, 0.0},
    {"single sample", {-3.5}, -3.5},
    {"rounded running sum", {0.1, 0.2, 0.3}, 0x1.999999999999bp-3},
    {"overflowing sum", {kMax, kMax}, kInf},
    {"opposite infinities", {kInf, -kInf}, kNaN},
};

TEST_F(StatisticsTest, DoubleMeanSumsInIndexOrderAndDividesByTheCount) {
  for (const DoubleMeanCase& row : kDoubleMeanCases) {
    SCOPED_TRACE(row.label);
    double chained = kUntouched;
    double plain = kUntouched;
    int32_t status = 0;
    nTOLVUX100_doubleMean(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &chained, &status);
    tolvDoubleMean(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &plain);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sameResult(row.expected, chained));
    EXPECT_SAME_BITS(chained, plain);
  }
}

struct Int32MeanCase {
  const char* label;
  std::vector<int32_t> samples;
  double expected;
};

const Int32MeanCase kInt32MeanCases[] = {
    {"largest values do not overflow", {kInt32Max, kInt32Max}, 0x1.fffffffcp+30},
    {"smallest value and one", {kInt32Min, 1}, -0x1.fffffffcp+29},
    {"mixed signs", {-7, 2, 11}, 2.0},
};

TEST_F(StatisticsTest, Int32MeanConvertsEachSampleBeforeAdding) {
  for (const Int32MeanCase& row : kInt32MeanCases) {
    SCOPED_TRACE(row.label);
    double chained = kUntouched;
    double plain = kUntouched;
    int32_t status = 0;
    nTOLVUX100_int32Mean(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &chained, &status);
    tolvSignedLongMean(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &plain);
    EXPECT_EQ(status, 0);
    EXPECT_SAME_BITS(row.expected, chained);
    EXPECT_SAME_BITS(row.expected, plain);
  }
}

TEST_F(StatisticsTest, NoSamplesGiveNaNWithoutAStatus) {
  const double sample = 1.0;
  const int32_t integer = 1;
  double results[6] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
  int32_t status = 0;
  nTOLVUX100_doubleMean(&sample, 0, &results[0], &status);
  nTOLVUX100_int32Mean(&integer, 0, &results[1], &status);
  nTOLVUX100_populationStandardDeviation(&sample, 0, &results[2], &status);
  tolvDoubleMean(&sample, 0, &results[3]);
  tolvSignedLongMean(&integer, 0, &results[4]);
  tolvPopulationStandardDeviation(&sample, 0, &results[5]);
  EXPECT_EQ(status, 0);
  for (double result : results) EXPECT_TRUE(tolvuxu::test::isNaN(result));
}

TEST_F(StatisticsTest, MeansAndDeviationRejectNullPointersWithoutWriting) {
  const double samples[] = {1.0, 2.0};
  const int32_t integers[] = {1, 2};
  double mean = kUntouched;
  int32_t status = 0;
  nTOLVUX100_doubleMean(samples, 2, nullptr, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  nTOLVUX100_doubleMean(nullptr, 2, &mean, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  nTOLVUX100_int32Mean(integers, 2, nullptr, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  nTOLVUX100_int32Mean(nullptr, 2, &mean, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  nTOLVUX100_populationStandardDeviation(samples, 2, nullptr, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  nTOLVUX100_populationStandardDeviation(nullptr, 2, &mean, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  tolvDoubleMean(nullptr, 2, &mean);
  tolvSignedLongMean(nullptr, 2, &mean);
  tolvPopulationStandardDeviation(nullptr, 2, &mean);
  EXPECT_SAME_BITS(kUntouched, mean);
}

// ---- Population standard deviation ---------------------------------------------------------------

struct DeviationCase {
  const char* label;
  std::vector<double> samples;
  double expected;
};

const DeviationCase kDeviationCases[] = {
    {"divisor N, not N - 1", {1.0, 2.0, 3.0, 4.0}, 0x1.1e3779b97f4a8p+0},
    // The running sum rounds above 0.3, so the mean lies one unit in the last place above every sample.
    {"mean rounded above equal samples", {0.1, 0.1, 0.1}, 0x1p-56},
    {"constant with an exact sum", {2.0, 2.0, 2.0, 2.0}, 0.0},
    {"single sample", {-7.25}, 0.0},
    // Multiplying by the reciprocal of the count, for the mean or for the variance, gives ...02ep+1.
    {"true divisions by the count", {0.1, 5.0, 1.3}, 0x1.0aee5a886802fp+1},
    {"overflowing squares", {kMax, -kMax}, kInf},
    {"infinite sample", {1.0, kInf}, kNaN},
    {"NaN sample", {kNaN, 1.0}, kNaN},
};

TEST_F(StatisticsTest, DeviationTakesTwoPassesInIndexOrder) {
  for (const DeviationCase& row : kDeviationCases) {
    SCOPED_TRACE(row.label);
    double chained = kUntouched;
    double plain = kUntouched;
    int32_t status = 0;
    nTOLVUX100_populationStandardDeviation(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &chained,
                                           &status);
    tolvPopulationStandardDeviation(row.samples.data(), static_cast<uint32_t>(row.samples.size()), &plain);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sameResult(row.expected, chained));
    EXPECT_TRUE(sameResult(row.expected, plain));
  }
}

// ---- Duty cycle ----------------------------------------------------------------------------------

struct DutyCycleCase {
  const char* label;
  std::vector<double> samples;
  double threshold;
  double expected;
};

const DutyCycleCase kDutyCycleCases[] = {
    {"threshold between samples", {0.0, 1.0, 2.0, 3.0}, 1.5, 0.5},
    {"a sample equal to the threshold is high", {0.0, 1.0, 2.0, 3.0}, 1.0, 0.75},
    {"all below", {0.0, 1.0}, 2.0, 0.0},
    {"all at or above", {2.0, 3.0}, 2.0, 1.0},
    {"true division by the count", {0.0, 1.0, 2.0}, 1.5, 0x1.5555555555555p-2},
    {"NaN threshold", {0.0, 1.0, 2.0}, kNaN, 1.0},
    {"a NaN sample is high", {kNaN, 0.0}, 1.0, 0.5},
    {"negative zero equals zero", {-0.0}, 0.0, 1.0},
    {"threshold minus infinity", {-kInf, 0.0}, -kInf, 1.0},
    {"threshold plus infinity", {kInf, kNaN, kMax, 0.0}, kInf, 0.5},
};

TEST_F(StatisticsTest, DutyCycleCountsSamplesNotBelowTheThreshold) {
  for (const DutyCycleCase& row : kDutyCycleCases) {
    SCOPED_TRACE(row.label);
    const uint32_t count = static_cast<uint32_t>(row.samples.size());
    double chained = kUntouched;
    double plain = kUntouched;
    int32_t status = 0;
    nTOLVUX100_doubleDutyCycleWithThreshold(row.samples.data(), row.threshold, count, &chained, &status);
    tolvDoubleDutyCycleWithThreshold(row.samples.data(), row.threshold, count, &plain);
    EXPECT_EQ(status, 0);
    EXPECT_SAME_BITS(row.expected, chained);
    EXPECT_SAME_BITS(row.expected, plain);
  }
}

TEST_F(StatisticsTest, DutyCycleChecksTheCountBeforeThePointers) {
  const double samples[] = {0.0, 1.0};
  double duty = kUntouched;
  const struct {
    const char* label;
    const double* samples;
    uint32_t count;
    double* duty;
    int32_t expected;
  } rows[] = {
      {"no samples", samples, 0, &duty, kStatusInvalidCount},
      {"no samples and null samples", nullptr, 0, &duty, kStatusInvalidCount},
      {"no samples and null duty", samples, 0, nullptr, kStatusInvalidCount},
      {"null samples", nullptr, 2, &duty, kStatusNullArgument},
      {"null duty", samples, 2, nullptr, kStatusNullArgument},
  };
  for (const auto& row : rows) {
    for (int32_t entry : {0, 7}) {
      int32_t status = entry;
      nTOLVUX100_doubleDutyCycleWithThreshold(row.samples, 0.5, row.count, row.duty, &status);
      EXPECT_EQ(status, row.expected) << row.label << ", entered with " << entry;
    }
    tolvDoubleDutyCycleWithThreshold(row.samples, 0.5, row.count, row.duty);
  }
  EXPECT_SAME_BITS(kUntouched, duty);
}

// ---- Status word ---------------------------------------------------------------------------------

TEST_F(StatisticsTest, SuccessKeepsAPositiveStatus) {
  const double samples[] = {1.0, 2.0};
  const int32_t integers[] = {1, 2};
  double result = kUntouched;
  int32_t status = 7;
  nTOLVUX100_doubleMean(samples, 2, &result, &status);
  EXPECT_SAME_BITS(1.5, result);
  nTOLVUX100_int32Mean(integers, 2, &result, &status);
  EXPECT_SAME_BITS(1.5, result);
  nTOLVUX100_populationStandardDeviation(samples, 2, &result, &status);
  EXPECT_SAME_BITS(0.5, result);
  nTOLVUX100_doubleDutyCycleWithThreshold(samples, 2.0, 2, &result, &status);
  EXPECT_SAME_BITS(0.5, result);
  EXPECT_EQ(status, 7);
}

}  // namespace
