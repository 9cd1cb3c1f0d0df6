// Curve fits: the Givens triangularization beneath the polynomial fit, checked to the bit where the
// order of operations fixes the result.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "fit/givens_triangularize.h"
#include "support/bit_exact.h"
#include "tolvuxu.h"

namespace {

using tolvuxu::internal::givensTriangularize;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit for bit, except that any NaN matches an expected NaN: its payload is the processor's.
::testing::AssertionResult sameBitsOrNaN(double expected, double actual) {
  return expected != expected ? tolvuxu::test::isNaN(actual) : tolvuxu::test::sameBits(expected, actual);
}

void expectSameElements(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBitsOrNaN(expected[i], actual[i])) << "element " << i;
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

}  // namespace
