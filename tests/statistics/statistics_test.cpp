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
constexpr double kUntouched = -123.0;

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
    {"opposite infinities", {kInf, -kInf}, std::numeric_limits<double>::quiet_NaN()},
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
    if (row.expected != row.expected) {
      EXPECT_TRUE(tolvuxu::test::isNaN(chained));
    } else {
      EXPECT_SAME_BITS(row.expected, chained);
    }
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

TEST_F(StatisticsTest, MeansOfNoSamplesAreNaNWithoutAStatus) {
  const double sample = 1.0;
  const int32_t integer = 1;
  double results[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
  int32_t status = 0;
  nTOLVUX100_doubleMean(&sample, 0, &results[0], &status);
  nTOLVUX100_int32Mean(&integer, 0, &results[1], &status);
  tolvDoubleMean(&sample, 0, &results[2]);
  tolvSignedLongMean(&integer, 0, &results[3]);
  EXPECT_EQ(status, 0);
  for (double result : results) EXPECT_TRUE(tolvuxu::test::isNaN(result));
}

TEST_F(StatisticsTest, MeansRejectNullPointersWithoutWriting) {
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
  tolvDoubleMean(nullptr, 2, &mean);
  tolvSignedLongMean(nullptr, 2, &mean);
  EXPECT_SAME_BITS(kUntouched, mean);
}

TEST_F(StatisticsTest, MeansKeepAPositiveStatusOnSuccess) {
  const double samples[] = {1.0, 2.0};
  const int32_t integers[] = {1, 2};
  double mean = kUntouched;
  int32_t status = 7;
  nTOLVUX100_doubleMean(samples, 2, &mean, &status);
  EXPECT_EQ(status, 7);
  EXPECT_SAME_BITS(1.5, mean);
  nTOLVUX100_int32Mean(integers, 2, &mean, &status);
  EXPECT_EQ(status, 7);
  EXPECT_SAME_BITS(1.5, mean);
}

}  // namespace
