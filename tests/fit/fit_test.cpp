// Curve fits: the line fit and the polynomial fit through the exported entry points, and the Givens
// triangularization beneath the polynomial fit, checked to the bit where the order of operations fixes
// the result.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "fit/givens_triangularize.h"
#include "support/bit_exact.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

using tolvuxu::internal::givensTriangularize;
namespace platform = vexaru::test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -123.0;
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Bit for bit, except that any NaN matches an expected NaN: its payload is the processor's.
::testing::AssertionResult sameBitsOrNaN(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

// The points of a row; an empty vector may hold no storage, and a null pointer is an error of its own.
const double* pointsOf(const std::vector<double>& values) {
  static const double kNone = 0.0;
  return values.empty() ? &kNone : values.data();
}

void expectSameElements(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBitsOrNaN(expected[i], actual[i])) << "element " << i;
}

class FitTest : public ::testing::Test {
 protected:
  const platform::Recording recording_;
  void TearDown() override { EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u) << "scratch not released"; }
};

// ---- Linear fit ----------------------------------------------------------------------------------

struct LineCase {
  const char* label;
  std::vector<double> x, y;
  double slope, intercept;
};

const LineCase kLineCases[] = {
    {"exact line", {1, 2, 3, 4}, {3, 5, 7, 9}, 2.0, 1.0},
    // The numerator Sx·Sy − Sxy·n is +0.0 and D = −6.
    {"flat line gives a negative zero slope", {0, 1, 2}, {5, 5, 5}, -0.0, 5.0},
    {"points of the polynomial fit's line", {0, 1, 2, 3}, {1, 2, 4, 5}, 0x1.6666666666666p+0, 0x1.ccccccccccccdp-1},
    {"rounded sums", {0.1, 0.2, 0.3, 0.4}, {0.3, 0.5, 0.7, 0.9}, 0x1.ffffffffffff6p+0, 0x1.99999999999c2p-4},
    {"no points", {}, {}, kNaN, kNaN},
    // D = +0.0, and x·(x·y) rounds above y·(x·x): the textbook operand order would give −∞.
    {"one point", {3.0}, {0.1}, kNaN, kInf},
};

void checkLineFit(std::span<const LineCase> rows) {
  for (const LineCase& row : rows) {
    SCOPED_TRACE(row.label);
    const auto count = static_cast<uint32_t>(row.x.size());
    double slope = kUntouched, intercept = kUntouched;
    int32_t status = 7;
    nTOLVUX100_linearFitCoefFor(pointsOf(row.x), pointsOf(row.y), count, &slope, &intercept, &status);
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(sameBitsOrNaN(row.slope, slope));
    EXPECT_TRUE(sameBitsOrNaN(row.intercept, intercept));
    double plainSlope = kUntouched, plainIntercept = kUntouched;
    linearFitCoefFor(pointsOf(row.x), pointsOf(row.y), count, &plainSlope, &plainIntercept);
    EXPECT_TRUE(sameBitsOrNaN(row.slope, plainSlope));
    EXPECT_TRUE(sameBitsOrNaN(row.intercept, plainIntercept));
  }
}

TEST_F(FitTest, LineFitDividesTheNegatedSumsInTheWrittenOrder) { checkLineFit(kLineCases); }

// Finite points whose sums or products leave the double range: the quotients of the same steps on the
// points scaled into it, scaled back.
const LineCase kLineOutOfRangeCases[] = {
    // x = 2^664 k: every square overflows; scaled, the sums are exact.
    {"products beyond the largest double", {0x1p664, 0x1p665, 0x1.8p665, 0x1p666}, {3, 5, 7, 9}, 0x1p-663, 1.0},
    // Slope 4.8e-201 and intercept 0.55, the latter 5 ulps off as the closed form leaves it.
    {"x near 1e200, y near 1", {1e200, 2e200, 3e200, 4e200}, {1.0, 1.5, 2.1, 2.4}, 0x1.783bf709dba8dp-666,
     0x1.1999999999995p-1},
    {"sum of x beyond the largest double", {0x1p1023, 0x1.8p1023}, {1, 2}, 0x1p-1022, -1.0},
    // Slope 1e307, two ulps above it; the intercept 0 over a negative D.
    {"y near 1e307", {1, 2, 3}, {1e307, 2e307, 3e307}, 0x1.c7b1f3cac7435p+1019, -0.0},
    // A slope of 2^1082 is an infinity of its sign; the intercepts are finite.
    {"rising slope beyond the largest double", {0, 0x1p-60}, {0x1p1023, 0x1.8p1023}, kInf, 0x1p1023},
    {"falling slope beyond the largest double", {0, 0x1p-60}, {0x1.8p1023, 0x1p1023}, -kInf, 0x1.8p1023},
    // The slope 3 * 2^-1076 rounds once, to the smallest subnormal; the intercept is 0 over a negative D.
    {"slope below the smallest subnormal",
     {0x1p1000, 0x1p1001, 0x1.8p1001, 0x1p1002},
     {0x1.8p-75, 0x1.8p-74, 0x1.2p-73, 0x1.8p-73},
     0x1p-1074,
     -0.0},
    // A point that is not finite keeps the quotients of the written sums.
    {"a NaN among points whose squares overflow", {1e200, kNaN, 3e200}, {1, 2, 3}, kNaN, kNaN},
    {"an infinity among points whose squares overflow", {1e200, kInf, 3e200}, {1, 2, 3}, kNaN, kNaN},
};

TEST_F(FitTest, LineFitOfPointsWhoseSumsLeaveTheDoubleRange) { checkLineFit(kLineOutOfRangeCases); }

TEST_F(FitTest, LineFitWritesNeitherOutputWhenAPointerIsNull) {
  const double x[] = {1, 2}, y[] = {3, 5};
  for (int missing = 0; missing < 4; ++missing) {
    SCOPED_TRACE(missing);
    double slope = kUntouched, intercept = kUntouched;
    int32_t status = 7;
    nTOLVUX100_linearFitCoefFor(missing == 0 ? nullptr : x, missing == 1 ? nullptr : y, 2,
                                missing == 2 ? nullptr : &slope, missing == 3 ? nullptr : &intercept, &status);
    EXPECT_EQ(status, kStatusNullArgument);
    EXPECT_SAME_BITS(kUntouched, slope);
    EXPECT_SAME_BITS(kUntouched, intercept);
  }
}

// ---- Givens triangularization --------------------------------------------------------------------

struct GivensCase {
  const char* label;
  int32_t rows, columns;
  std::vector<double> matrix, rightHandSide;
  std::vector<double> expectedMatrix, expectedRightHandSide;
};

const GivensCase kGivensCases[] = {
    // The points of y = 1 + 2x: the column of ones becomes (√3, 0, 0), the second diagonal √2 (one ulp
    // above it), the right-hand side 3√3 and 2√2 (one ulp below it).
    {"line through three points", 3, 2, {1, 0, 1, 1, 1, 2}, {1, 3, 5},
     {0x1.bb67ae8584caap+0, 0x1.bb67ae8584cacp+0, 0.0, 0x1.6a09e667f3bcep+0, 0.0, 0.0},
     {0x1.4c8dc2e423980p+2, 0x1.6a09e667f3bccp+1, -0x1p-52}},
    // |a| = |b| takes the second branch: r = sqrt(1·1 + 1)·3.
    {"equal magnitudes", 2, 2, {-3, 1, 3, 2}, {1, 2},
     {0x1.0f876ccdf6cdap+2, 0x1.6a09e667f3bccp-1, 0.0, -0x1.0f876ccdf6cd9p+1},
     {0x1.6a09e667f3bccp-1, -0x1.0f876ccdf6cd9p+1}},
    // r = |b|, c = +0.0 and s = −1: the rows trade places, the new pivot row negated.
    {"zero pivot", 2, 2, {0, 1.5, -2, 2.5}, {1, -3}, {2, -2.5, 0, 1.5}, {3, 1}},
    // Squares of these magnitudes overflow or underflow; the ratio keeps r at 5e300 and 5e-300.
    {"huge pivot", 2, 2, {4e300, 1, 3e300, 2}, {1, 2},
     {0x1.ddd4baa009303p+998, 2, 0.0, 0x1.fffffffffffffp-1}, {2, 0x1.fffffffffffffp-1}},
    {"tiny below the pivot", 2, 2, {3e-300, 1, 4e-300, 2}, {1, 2},
     {0x1.ac9a7b3b7302fp-995, 0x1.199999999999ap+1, 0.0, 0x1.999999999999cp-2},
     {0x1.199999999999ap+1, 0x1.999999999999cp-2}},
    // Zeros of either sign are skipped, so the negative pivot and the −0.0 stay as they are.
    {"zeros below the diagonal", 3, 1, {-2, 0.0, -0.0}, {1, 2, 3}, {-2, 0.0, -0.0}, {1, 2, 3}},
    {"NaN below the diagonal", 2, 2, {1, 2, kNaN, 3}, {1, 2}, {kNaN, kNaN, 0.0, kNaN}, {kNaN, kNaN}},
    // Only column 0 has a row below its diagonal.
    {"more columns than rows", 2, 3, {1, 2, 3, 1, 5, 7}, {1, 2},
     {0x1.6a09e667f3bcdp+0, 0x1.3cc8a99af5452p+2, 0x1.c48c6001f0abep+2, 0.0, 0x1.0f876ccdf6cd9p+1,
      0x1.6a09e667f3bcbp+1},
     {0x1.0f876ccdf6cd9p+1, 0x1.6a09e667f3bccp-1}},
    {"one row", 1, 2, {0, 1}, {4}, {0, 1}, {4}},
    {"no columns", 2, 0, {5, 6}, {7, 8}, {5, 6}, {7, 8}},
    {"negative columns", 2, -1, {5, 6}, {7, 8}, {5, 6}, {7, 8}},
};

TEST(GivensTriangularize, RotatesEveryNonZeroElementBelowTheDiagonalIntoItsPivotRow) {
  for (const GivensCase& row : kGivensCases) {
    SCOPED_TRACE(row.label);
    std::vector<double> matrix = row.matrix, rightHandSide = row.rightHandSide;
    int32_t status = 7;
    givensTriangularize(matrix.data(), row.rows, row.columns, rightHandSide.data(), &status);
    EXPECT_EQ(status, 7);
    expectSameElements(row.expectedMatrix, matrix);
    expectSameElements(row.expectedRightHandSide, rightHandSide);
  }
}

TEST(GivensTriangularize, NullArraysAndAFailedStatusChangeNothing) {
  double matrix[] = {1, 2}, rightHandSide[] = {3, 4};
  int32_t status = 7;
  givensTriangularize(nullptr, 2, 1, rightHandSide, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = 0;
  givensTriangularize(matrix, 2, 1, nullptr, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = -1;
  givensTriangularize(matrix, 2, 1, rightHandSide, &status);
  EXPECT_EQ(status, -1);
  expectSameElements({1, 2}, {matrix[0], matrix[1]});
  expectSameElements({3, 4}, {rightHandSide[0], rightHandSide[1]});
}

// ---- Polynomial fit ------------------------------------------------------------------------------

struct PolyfitCase {
  const char* label;
  std::vector<double> x, y;
  int32_t order;
  std::vector<double> expected;  // the bits the order of operations gives
  std::vector<double> exact;     // the least-squares solution, rounded to double
};

const PolyfitCase kPolyfitCases[] = {
    // The constant term is 1 − 7·2⁻⁵², fourteen doubles below 1.
    {"quadratic", {0, 1, 2, 3, 4}, {1, 6, 17, 34, 57}, 2,
     {0x1.ffffffffffff2p-1, 0x1.0000000000003p+1, 0x1.7ffffffffffffp+1}, {1, 2, 3}},
    // The line fit of the same points gives 0.9 itself, and the slope first.
    {"line", {0, 1, 2, 3}, {1, 2, 4, 5}, 1, {0x1.cccccccccccd0p-1, 0x1.6666666666666p+0}, {0.9, 1.4}},
    {"order 0 is the mean", {0.5, 1.5, 2.5}, {0.1, 0.2, 0.4}, 0, {0x1.ddddddddddde0p-3}, {0.7 / 3}},
    {"as many points as coefficients", {-1, 0.5, 2}, {3, -1, 7}, 2,
     {-0x1.ffffffffffffep-1, -0x1.5555555555556p+0, 0x1.5555555555555p+1}, {-1, -4.0 / 3, 8.0 / 3}},
    // The column of x stays zero: its diagonal is 0, so the slope is +∞ and the intercept NaN.
    {"all x zero", {0, 0, 0}, {1, 2, 3}, 1, {kNaN, kInf}, {kNaN, kInf}},
};

TEST_F(FitTest, PolyfitSolvesTheRotatedVandermondeSystemFromTheHighestPowerDown) {
  for (const PolyfitCase& row : kPolyfitCases) {
    SCOPED_TRACE(row.label);
    const auto count = static_cast<int32_t>(row.x.size());
    std::vector<double> coefficients(row.expected.size(), kUntouched);
    int32_t status = 7;
    nTOLVUX100_polyfit(row.x.data(), row.y.data(), count, coefficients.data(), row.order, &status);
    EXPECT_EQ(status, 7);
    expectSameElements(row.expected, coefficients);
    for (size_t k = 0; k < coefficients.size(); ++k) {
      if (std::isfinite(row.exact[k])) {
        EXPECT_LE(tolvuxu::test::ulpsBetween(row.exact[k], coefficients[k]), 16u);
      }
    }
    std::vector<double> plain(row.expected.size(), kUntouched);
    polyfit(row.x.data(), row.y.data(), count, plain.data(), row.order);
    expectSameElements(row.expected, plain);
    EXPECT_EQ(platform::requestedSizes(),
              (std::vector<uint64_t>{8 * row.x.size() * row.expected.size(), 8 * row.x.size(),
                                     8 * row.x.size() * row.expected.size(), 8 * row.x.size()}));
    platform::reset();
  }
}

struct PolyfitFailure {
  const char* label;
  bool nullX, nullY, nullCoefficients;
  int32_t count, order, entryStatus, status;
  uint64_t requests;
};

const PolyfitFailure kPolyfitFailures[] = {
    {"null x", true, false, false, 3, 1, 7, kStatusNullArgument, 0},
    {"null y", false, true, false, 3, 1, 0, kStatusNullArgument, 0},
    {"null coefficients", false, false, true, 3, 1, 7, kStatusNullArgument, 0},
    {"null coefficients before too few points", false, false, true, 0, 1, 0, kStatusNullArgument, 0},
    {"no points", false, false, false, 0, 0, 7, kStatusInvalidCount, 0},
    {"fewer points than coefficients", false, false, false, 2, 2, 0, kStatusInvalidCount, 0},
    {"largest order", false, false, false, kInt32Max, kInt32Max, 0, kStatusInvalidCount, 0},
    // Neither scratch array of a negative size reaches the platform.
    {"negative point count", false, false, false, -3, 1, 7, kStatusOutOfMemory, 0},
    {"negative point count and order", false, false, false, -3, -3, 0, kStatusOutOfMemory, 0},
    {"order below -1", false, false, false, 3, -2, 0, kStatusOutOfMemory, 1},
    // No coefficient asked for: the empty design matrix holds no storage for the rotations.
    {"order -1", false, false, false, 3, -1, 7, kStatusNullArgument, 1},
    {"order -1 without points", false, false, false, 0, -1, 0, kStatusNullArgument, 0},
    {"order below -1 without points", false, false, false, 0, -5, 0, kStatusNullArgument, 0},
    {"failed status on entry", true, true, true, -3, -3, -1, -1, 0},
};

TEST_F(FitTest, PolyfitWritesNoCoefficientWhenItFails) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
  for (const PolyfitFailure& row : kPolyfitFailures) {
    SCOPED_TRACE(row.label);
    platform::reset();
    double coefficients[2] = {kUntouched, kUntouched};
    int32_t status = row.entryStatus;
    nTOLVUX100_polyfit(row.nullX ? nullptr : x, row.nullY ? nullptr : y, row.count,
                       row.nullCoefficients ? nullptr : coefficients, row.order, &status);
    EXPECT_EQ(status, row.status);
    EXPECT_SAME_BITS(kUntouched, coefficients[0]);
    EXPECT_SAME_BITS(kUntouched, coefficients[1]);
    EXPECT_EQ(platform::allocationCounts().requests, row.requests);
    EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u);
  }
}

TEST_F(FitTest, PolyfitReleasesBothArraysWhenEitherAllocationFails) {
  const double x[] = {0, 1, 2}, y[] = {1, 3, 5};
  const auto failNth = [](uint64_t nth) { return [nth] { platform::failAllocation(nth); }; };
  const std::pair<const char*, std::function<void()>> plans[] = {
      {"design matrix", failNth(1)},
      {"right-hand side", failNth(2)},
      {"both", [] { platform::failAllocationsFrom(1); }},
  };
  for (const auto& [label, plan] : plans) {
    for (int32_t entryStatus : {0, 7}) {
      SCOPED_TRACE(::testing::Message() << label << ", entered with " << entryStatus);
      platform::reset();
      plan();
      double coefficients[2] = {kUntouched, kUntouched};
      int32_t status = entryStatus;
      nTOLVUX100_polyfit(x, y, 3, coefficients, 1, &status);
      EXPECT_EQ(status, kStatusOutOfMemory);
      EXPECT_SAME_BITS(kUntouched, coefficients[0]);
      EXPECT_SAME_BITS(kUntouched, coefficients[1]);
      EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{48, 24}));
      EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u);
    }
  }
}

TEST_F(FitTest, PolyfitSizesTheDesignMatrixBeyondThe32BitRange) {
  // 65537 × 65537 elements wrap to 131073 in 32 bits. The design matrix is refused, so the points are
  // never read and one of each suffices.
  const double x = 0, y = 0;
  double coefficient = kUntouched;
  int32_t status = 0;
  platform::failAllocation(1);
  nTOLVUX100_polyfit(&x, &y, 65537, &coefficient, 65536, &status);
  EXPECT_EQ(status, kStatusOutOfMemory);
  EXPECT_SAME_BITS(kUntouched, coefficient);
  EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{uint64_t{65537} * 65537 * 8, 65537 * 8}));
}

}  // namespace
