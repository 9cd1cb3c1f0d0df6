// Descriptive statistics through the exported entry points, checked to the bit where the order of
// operations fixes the result.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <span>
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
// Preloaded into every output before a call. No row expects this value, so an output that still
// holds it was not written, which the failure tests below rely on.
constexpr double kUntouched = -123.0;

// The expected bits, or any NaN where a NaN is expected (its payload is the processor's).
::testing::AssertionResult sameResult(double expected, double actual) {
  // Only a NaN differs from itself, so the first branch is taken exactly when the row expects one.
  // The bit comparison otherwise tells -0.0 from 0.0, which == would accept as equal.
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

// GoogleTest builds a new fixture for each test, so the recording starts before the test body and
// still runs when TearDown reads its count. A request left by one call therefore fails the whole
// test, not a single row. The bodies build std::vector buffers of their own during the recording,
// so an expected count of 0 holds only while those are not among the requests counted.
class StatisticsTest : public ::testing::Test {
 protected:
  const vexaru::test::Recording recording_;
  // Runs after the test body but before the fixture's members are destroyed, so recording_ is
  // still alive when the count is read.
  void TearDown() override { EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u) << "statistics allocate nothing"; }
};

// A row for the routines that reduce doubles to one result (the double mean, the deviation).
struct DoublesCase {
  const char* label;
  std::vector<double> samples;
  // A NaN here accepts any NaN; any other value must match in every bit, including the sign of a
  // zero.
  double expected;
};

// Runs every row through both flavours of such a routine; a fresh status must stay 0.
void checkBothFlavours(void (*chained)(const double*, uint32_t, double*, int32_t*),
                       void (*plain)(const double*, uint32_t, double*), std::span<const DoublesCase> rows) {
  for (const DoublesCase& row : rows) {
    SCOPED_TRACE(row.label);
    const uint32_t count = static_cast<uint32_t>(row.samples.size());
    // Each flavour gets an output of its own, so a result written by the first cannot pass for one
    // the second failed to write.
    double chainedResult = kUntouched;
    double plainResult = kUntouched;
    int32_t status = 0;
    // The chained flavour reports through the status word. The plain one takes the same leading
    // arguments and has no status, so only its result can be checked.
    chained(row.samples.data(), count, &chainedResult, &status);
    plain(row.samples.data(), count, &plainResult);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(sameResult(row.expected, chainedResult));
    EXPECT_TRUE(sameResult(row.expected, plainResult));
  }
}

// ---- Means ---------------------------------------------------------------------------------------

const DoublesCase kDoubleMeanCases[] = {
    // In index order the first 1.0 is lost against 1e16 and the second is not; two interleaved partial
    // sums would give 0.5.
    {"index order", {1e16, 1.0, -1e16, 1.0}, 0.25},
    {"negative zero sums from +0.0", {-0.0}, 0.0},
    {"single sample", {-3.5}, -3.5},
    {"rounded running sum", {0.1, 0.2, 0.3}, 0x1.999999999999bp-3},
    {"overflowing sum", {kMax, kMax}, kInf},
    {"opposite infinities", {kInf, -kInf}, kNaN},
};

// In the rounded row 0.1 + 0.2 gives 0.30000000000000004, adding 0.3 gives 0.6000000000000001, and
// a third of that is one unit in the last place above 0.2. Summing in another order, or with
// compensation, can change that last bit. Overflow and NaN are ordinary results here: kMax + kMax
// is infinite and stays so after dividing by 2, with the status still 0.
TEST_F(StatisticsTest, DoubleMeanSumsInIndexOrderAndDividesByTheCount) {
  checkBothFlavours(nTOLVUX100_doubleMean, tolvDoubleMean, kDoubleMeanCases);
}

struct Int32MeanCase {
  const char* label;
  std::vector<int32_t> samples;
  // Every mean in the table is exactly representable, so the comparison can be bit for bit.
  double expected;
};

// The first row sums to 4294967294, which an int32_t cannot hold, and halves to 2147483647. The
// second sums to -2147483647 and halves to -1073741823.5, whose fraction an integer division would
// drop.
const Int32MeanCase kInt32MeanCases[] = {
    {"largest values do not overflow", {kInt32Max, kInt32Max}, 0x1.fffffffcp+30},
    {"smallest value and one", {kInt32Min, 1}, -0x1.fffffffcp+29},
    {"mixed signs", {-7, 2, 11}, 2.0},
};

// An int32_t converts to double without rounding, and sums of a few of them stay far below 2^53,
// so the only operation that could round is the final division.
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

// The pointers are valid, so the null check plays no part: a count of 0 leads to 0.0 / 0.0, which
// is NaN. Since kUntouched is not a NaN, the check also proves that each of the six calls wrote
// its result. The duty cycle and the state levels differ: they report kStatusInvalidCount for no
// samples.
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

// Each chained routine is called once with a null output and once with null samples. All rows and
// the plain calls share one result, so a single comparison at the end covers every call that had
// somewhere to write.
TEST_F(StatisticsTest, MeansAndDeviationRejectNullPointersWithoutWriting) {
  const double samples[] = {1.0, 2.0};
  const int32_t integers[] = {1, 2};
  double result = kUntouched;
  const struct {
    const char* label;
    // Wraps routines with different sample types behind one signature, leaving only the status
    // word to be supplied by the loop.
    std::function<void(int32_t*)> call;
  } rows[] = {
      {"double mean, null mean", [&](int32_t* s) { nTOLVUX100_doubleMean(samples, 2, nullptr, s); }},
      {"double mean, null samples", [&](int32_t* s) { nTOLVUX100_doubleMean(nullptr, 2, &result, s); }},
      {"integer mean, null mean", [&](int32_t* s) { nTOLVUX100_int32Mean(integers, 2, nullptr, s); }},
      {"integer mean, null samples", [&](int32_t* s) { nTOLVUX100_int32Mean(nullptr, 2, &result, s); }},
      {"deviation, null result", [&](int32_t* s) { nTOLVUX100_populationStandardDeviation(samples, 2, nullptr, s); }},
      {"deviation, null samples", [&](int32_t* s) { nTOLVUX100_populationStandardDeviation(nullptr, 2, &result, s); }},
  };
  for (const auto& row : rows) {
    int32_t status = 0;
    row.call(&status);
    EXPECT_EQ(status, kStatusNullArgument) << row.label;
  }
  // The plain flavours return nothing, so the only visible sign of a rejected call is that result
  // keeps its starting value.
  tolvDoubleMean(nullptr, 2, &result);
  tolvSignedLongMean(nullptr, 2, &result);
  tolvPopulationStandardDeviation(nullptr, 2, &result);
  EXPECT_SAME_BITS(kUntouched, result);
}

// ---- Population standard deviation ---------------------------------------------------------------

const DoublesCase kDeviationCases[] = {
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

// The first pass finds the mean, the second sums the squared distances from it. For 1, 2, 3, 4 the
// mean is 2.5, the squares sum to 5, and sqrt(5 / 4) is about 1.118; a divisor of 3 would give
// about 1.291. For three samples of 0.1 each distance is 2^-56, so the result is 2^-56 and not 0.
// With an infinite sample the mean is infinite too, and infinity minus infinity makes the result
// NaN.
TEST_F(StatisticsTest, DeviationTakesTwoPassesInIndexOrder) {
  checkBothFlavours(nTOLVUX100_populationStandardDeviation, tolvPopulationStandardDeviation, kDeviationCases);
}

// ---- Duty cycle ----------------------------------------------------------------------------------

struct DutyCycleCase {
  const char* label;
  std::vector<double> samples;
  double threshold;
  // Share of samples that are high, from 0.0 to 1.0.
  double expected;
};

// A sample is high when "threshold > sample" is false, which is not the same as "sample >=
// threshold" once a NaN is involved: every comparison with a NaN is false, so a NaN on either side
// counts as high. In the last row infinity and the NaN are high while kMax and 0.0 are below,
// which gives 2 / 4 = 0.5.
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
    // The threshold comes before the count in this routine, unlike the mean and deviation calls,
    // where the count directly follows the samples.
    nTOLVUX100_doubleDutyCycleWithThreshold(row.samples.data(), row.threshold, count, &chained, &status);
    tolvDoubleDutyCycleWithThreshold(row.samples.data(), row.threshold, count, &plain);
    EXPECT_EQ(status, 0);
    EXPECT_SAME_BITS(row.expected, chained);
    EXPECT_SAME_BITS(row.expected, plain);
  }
}

// Two rows break both rules at once, a count of 0 and a null pointer, and expect
// kStatusInvalidCount; they fix the order of the checks. The state levels check in the opposite
// order, pointers first.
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
    // A positive status on entry must neither stop the call nor survive a failure: the error code
    // replaces 7 just as it replaces 0.
    for (int32_t entry : {0, 7}) {
      int32_t status = entry;
      nTOLVUX100_doubleDutyCycleWithThreshold(row.samples, 0.5, row.count, row.duty, &status);
      EXPECT_EQ(status, row.expected) << row.label << ", entered with " << entry;
    }
    // Without a status word, the plain flavour must simply return on the same bad arguments; the
    // check of duty after the loop covers it as well.
    tolvDoubleDutyCycleWithThreshold(row.samples, 0.5, row.count, row.duty);
  }
  EXPECT_SAME_BITS(kUntouched, duty);
}

// ---- State levels --------------------------------------------------------------------------------

struct StateLevelCase {
  const char* label;
  std::vector<double> samples;
  // Its size is also the bin count passed to the routine. The counters add up to the number of
  // samples, because a NaN sample is counted too, in bin 0.
  std::vector<int32_t> histogram;  // one counter per bin
  double low;
  double high;
  double amplitude;
};

// In the first row the range is 3 and the four bins are 0.75 wide. The samples at -1 fall in bin 0
// and those at 2 reach the upper edge, which belongs to bin 3. The levels are the centres -1 +
// 0.375 = -0.625 and 2.25 - 0.625 = 1.625, and the amplitude is their difference, 2.25. A NaN in
// first place becomes both extremes, since no comparison with it can replace it, so all three
// levels are NaN while the status stays 0.
const StateLevelCase kStateLevelCases[] = {
    {"two levels", {-1.0, -1.0, 2.0, 2.0, 2.0}, {2, 0, 0, 3}, -0x1.4p-1, 0x1.ap+0, 0x1.2p+1},
    // The ones give t = 10 and are clamped into the last bin; the levels are bin centres, not samples.
    {"maximum clamped into the last bin",
     {0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, 1.0},
     {4, 0, 0, 0, 0, 0, 0, 0, 0, 4},
     0x1.999999999999ap-5,
     0x1.e666666666667p-1,
     0x1.ccccccccccccdp-1},
    // 0.7 times the reciprocal 10 of the width 0.1 is 7; the division 0.7 / 0.1 lies below 7, in bin 6.
    {"reciprocal of the bin width",
     {0.0, 0.7, 0.7, 1.0},
     {1, 0, 0, 0, 0, 0, 0, 2, 0, 1},
     0x1.999999999999ap-5,
     0x1.8000000000001p-1,
     0x1.6666666666667p-1},
    // k * w + (w * 0.5 + minimum); the grouping (k * w + w * 0.5) + minimum gives ...c29p+1.
    {"grouping of the bin centre",
     {0.1, 0.1, 3.7, 3.7, 3.7},
     {2, 0, 0, 0, 0, 0, 0, 0, 0, 3},
     0x1.1eb851eb851ecp-2,
     0x1.c28f5c28f5c28p+1,
     0x1.9eb851eb851eap+1},
    {"one bin serves both regions", {1.0, 3.0}, {2}, 2.0, 2.0, 0.0},
    // Downwards from bin 4 the last of equal counts wins (bin 0, not 2); upwards from bin 6 too (9, not 7).
    {"ties",
     {0.0, 0.0, 2.0, 2.0, 7.0, 7.0, 10.0, 10.0},
     {2, 0, 2, 0, 0, 0, 0, 2, 0, 2},
     0.5,
     9.5,
     9.0},
    {"NaN after the first sample", {0.0, 4.0, kNaN}, {2, 0, 0, 1}, 0.5, 3.5, 3.0},
    {"NaN first sample", {kNaN, 0.0, 4.0}, {3, 0, 0, 0}, kNaN, kNaN, kNaN},
};

// Fills the histograms before a call. No row has nearly this many samples, so it cannot be
// mistaken for a real count.
constexpr int32_t kGuard = 0x5a5a5a5a;

void checkStateLevels(std::span<const StateLevelCase> rows) {
  for (const StateLevelCase& row : rows) {
    SCOPED_TRACE(row.label);
    const int32_t count = static_cast<int32_t>(row.samples.size());
    const int32_t bins = static_cast<int32_t>(row.histogram.size());
    // Filled with guards instead of zeros, so the expected counts come out only if the routine
    // clears the counters before counting. The extra counter shows a write one past the last bin,
    // as an unclamped maximum would cause.
    std::vector<int32_t> histogram(bins + 1, kGuard);  // a guard counter past the last bin
    double high = kUntouched;
    double low = kUntouched;
    double amplitude = kUntouched;
    int32_t status = 0;
    nTOLVUX100_findStateHisto(row.samples.data(), count, bins, histogram.data(), &high, &low, &amplitude, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(histogram.back(), kGuard);
    // The guard has been checked and must go before the comparison, since vectors of different
    // sizes are never equal.
    histogram.pop_back();
    EXPECT_EQ(histogram, row.histogram);
    EXPECT_TRUE(sameResult(row.low, low));
    EXPECT_TRUE(sameResult(row.high, high));
    EXPECT_TRUE(sameResult(row.amplitude, amplitude));

    std::vector<int32_t> plainHistogram(bins, kGuard);
    // This flavour returns its status instead of writing it through a pointer.
    EXPECT_EQ(tolvFindStateHisto(row.samples.data(), count, bins, plainHistogram.data(), &high, &low, &amplitude), 0);
    EXPECT_EQ(plainHistogram, row.histogram);
    EXPECT_TRUE(sameResult(row.low, low));
    EXPECT_TRUE(sameResult(row.high, high));
    EXPECT_TRUE(sameResult(row.amplitude, amplitude));
  }
}

// With 10 bins the low region runs from bin 4 down to 0 and the high region from bin 6 up to 9, so
// bin 5 belongs to neither. With a single bin both regions are bin 0, the two levels coincide and
// the amplitude is 0.
TEST_F(StatisticsTest, StateLevelsAreTheCentresOfTheFullestBinOfEachRegion) { checkStateLevels(kStateLevelCases); }

// Finite samples whose range, or whose bin width's reciprocal, leaves the double range: the bins and
// centres of the definition, each level rounded once.
const StateLevelCase kStateLevelOutOfRangeCases[] = {
    // The centres of two bins over [-max, max] are -max / 2 and max / 2, and they lie max apart.
    {"range beyond the largest double", {-kMax, kMax}, {1, 1}, -0x1.fffffffffffffp+1022, 0x1.fffffffffffffp+1022,
     kMax},
    // Centres -9.9e307 and 9.9e307, each the double nearest to it; their difference is beyond the largest
    // double, so the amplitude is infinite.
    {"levels further apart than the largest double",
     {-1e308, 1e308, -1e308, 1e308},
     [] {
       // Four samples in 100 bins: the two low ones fall in bin 0, the two high ones in bin 99,
       // and the rest stay empty.
       std::vector<int32_t> histogram(100, 0);
       histogram[0] = histogram[99] = 2;
       return histogram;
     }(),
     -0x1.19f61ba57818p+1023,
     0x1.19f61ba57818p+1023,
     kInf},
    {"a NaN sample with a range beyond the largest double", {-kMax, kNaN, kMax}, {2, 1}, -0x1.fffffffffffffp+1022,
     0x1.fffffffffffffp+1022, kMax},
    // Bins 1e-312 wide, whose reciprocal overflows: centres 5e-313 and 9.95e-311, each the nearest subnormal.
    {"subnormal range",
     {0.0, 1e-310, 0.0, 1e-310},
     [] {
       // The same split as above at the other end of the scale: both zeros in bin 0 and both
       // samples of 1e-310 in bin 99.
       std::vector<int32_t> histogram(100, 0);
       histogram[0] = histogram[99] = 2;
       return histogram;
     }(),
     0x0.00017900ea4fep-1022,
     0x0.01250fb62412dp-1022,
     0x0.012396b539c2fp-1022},
    // The width 2^-1076 rounds to 0: the centres 2^-1077 and 7 * 2^-1077 round to 0 and 2^-1074.
    {"width below the smallest subnormal", {0.0, 0x1p-1074}, {1, 0, 0, 1}, 0.0, 0x1p-1074, 0x1p-1074},
    // The widest bins whose reciprocal overflows: 2^-1024, with 1 / w = 2^1024.
    {"width of 2^-1024", {0.0, 0x1p-1023}, {1, 1}, 0x1p-1025, 0x1.8p-1024, 0x1p-1024},
    // An infinite extreme is no finite range: the width is infinite, its reciprocal 0, every t NaN.
    {"an infinite sample", {-kInf, 0.0, 1.0}, {3, 0}, kNaN, kNaN, kNaN},
};

// Computed directly, a range from -max to max overflows, the reciprocal of the infinite width is
// 0, and the levels would be NaN. These rows demand the true bins and centres for finite extremes
// and still a status of 0. Only a sample that is itself infinite is allowed to end in NaN levels,
// and that is no failure either.
TEST_F(StatisticsTest, StateLevelsOfSamplesWhoseBinsLeaveTheDoubleRange) { checkStateLevels(kStateLevelOutOfRangeCases); }

// Null pointers are reported before bad counts, which the row with a null histogram and 0 bins
// fixes. A flat signal can be recognised only after the samples have been scanned for their
// extremes, so the histogram must not be cleared before that scan is done. A single sample has a
// range of 0 and therefore counts as flat, not as an invalid count.
TEST_F(StatisticsTest, StateLevelsWriteNothingOnFailure) {
  const double samples[] = {1.0, 2.0, 3.0};
  const double flat[] = {2.0, 2.0, 2.0};
  int32_t histogram[4] = {kGuard, kGuard, kGuard, kGuard};
  double high = kUntouched;
  double low = kUntouched;
  double amplitude = kUntouched;
  const struct {
    const char* label;
    const double* samples;
    int32_t count;
    int32_t bins;
    int32_t* histogram;
    double* high;
    double* low;
    double* amplitude;
    int32_t expected;
  } rows[] = {
      {"null samples", nullptr, 3, 4, histogram, &high, &low, &amplitude, kStatusNullArgument},
      {"null histogram", samples, 3, 4, nullptr, &high, &low, &amplitude, kStatusNullArgument},
      {"null high state", samples, 3, 4, histogram, nullptr, &low, &amplitude, kStatusNullArgument},
      {"null low state", samples, 3, 4, histogram, &high, nullptr, &amplitude, kStatusNullArgument},
      {"null amplitude", samples, 3, 4, histogram, &high, &low, nullptr, kStatusNullArgument},
      {"null histogram before no bins", samples, 3, 0, nullptr, &high, &low, &amplitude, kStatusNullArgument},
      {"no bins", samples, 3, 0, histogram, &high, &low, &amplitude, kStatusInvalidCount},
      {"negative bins", samples, 3, -4, histogram, &high, &low, &amplitude, kStatusInvalidCount},
      {"no bins and no samples", samples, 0, 0, histogram, &high, &low, &amplitude, kStatusInvalidCount},
      {"no samples", samples, 0, 4, histogram, &high, &low, &amplitude, kStatusInvalidCount},
      {"negative sample count", samples, -3, 4, histogram, &high, &low, &amplitude, kStatusInvalidCount},
      {"all samples equal", flat, 3, 4, histogram, &high, &low, &amplitude, kStatusFlatSignal},
      {"single sample", samples, 1, 4, histogram, &high, &low, &amplitude, kStatusFlatSignal},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Once with a clear status and once with a positive one, which a failure must overwrite.
    for (int32_t entry : {0, 7}) {
      int32_t status = entry;
      nTOLVUX100_findStateHisto(row.samples, row.count, row.bins, row.histogram, row.high, row.low, row.amplitude,
                                &status);
      EXPECT_EQ(status, row.expected) << "entered with " << entry;
    }
    EXPECT_EQ(tolvFindStateHisto(row.samples, row.count, row.bins, row.histogram, row.high, row.low, row.amplitude),
              row.expected);
    // Checked inside the loop, because all rows share these buffers: a stray write is then
    // reported under the label of the row that first caused it.
    for (int32_t counter : histogram) EXPECT_EQ(counter, kGuard);
    EXPECT_SAME_BITS(kUntouched, high);
    EXPECT_SAME_BITS(kUntouched, low);
    EXPECT_SAME_BITS(kUntouched, amplitude);
  }
}

// ---- Status word ---------------------------------------------------------------------------------

TEST_F(StatisticsTest, SuccessKeepsAPositiveStatus) {
  const double samples[] = {1.0, 2.0};
  const int32_t integers[] = {1, 2};
  double result = kUntouched;
  // One positive status runs through all five calls, so the single check at the end shows that
  // none of them cleared it and that each still did its work with it set.
  int32_t status = 7;
  nTOLVUX100_doubleMean(samples, 2, &result, &status);
  EXPECT_SAME_BITS(1.5, result);
  nTOLVUX100_int32Mean(integers, 2, &result, &status);
  EXPECT_SAME_BITS(1.5, result);
  nTOLVUX100_populationStandardDeviation(samples, 2, &result, &status);
  EXPECT_SAME_BITS(0.5, result);
  // Only the sample equal to the threshold is high, so the result is 1 / 2.
  nTOLVUX100_doubleDutyCycleWithThreshold(samples, 2.0, 2, &result, &status);
  EXPECT_SAME_BITS(0.5, result);
  int32_t histogram[2];
  double high = kUntouched;
  double low = kUntouched;
  // Two bins of width 0.5 over 1 to 2 have their centres at 1.25 and 1.75; the low region is bin 0
  // and the high region bin 1.
  nTOLVUX100_findStateHisto(samples, 2, 2, histogram, &high, &low, &result, &status);
  EXPECT_SAME_BITS(0x1.cp+0, high);
  EXPECT_SAME_BITS(0x1.4p+0, low);
  EXPECT_EQ(status, 7);
}

}  // namespace
