// Least-squares polynomial through a set of points.
#include "fit/givens_triangularize.h"
#include "frame/floating_point_mode.h"
#include "frame/scratch_array.h"
#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// Element count of the rows × columns design matrix, multiplied in 64 bits so that no product wraps
// into a size too small. A negative number of rows stays negative, so its scratch array fails without
// asking the platform; multiplied by a negative number of columns it would turn positive.
uint64_t designMatrixElements(int32_t rows, int64_t columns) {
  return static_cast<uint64_t>(rows < 0 ? int64_t{rows} : rows * columns);
}

// Rows [first, last) of the system: row i holds 1, x[i], x[i]², ..., each power the previous one times
// x[i], so the first two columns are exactly 1.0 and x[i]; its right-hand side is y[i].
void fillVandermonde(const double* x, const double* y, int64_t first, int64_t last, int64_t columns, double* matrix,
                     double* rightHandSide) {
  for (int64_t i = first; i < last; ++i) {
    rightHandSide[i] = y[i];
    double* const row = matrix + i * columns;
    double power = 1.0;
    for (int64_t k = 0; k < columns; ++k) {
      row[k] = power;
      power = power * x[i];
    }
  }
}

// Solves the top `columns` rows of the triangle from the highest power down, each coefficient from a
// single running sum of the ones already written and a true division by its diagonal element.
void backSubstitute(const double* matrix, const double* rightHandSide, int64_t columns, double* coefficients) {
  for (int64_t k = columns - 1; k >= 0; --k) {
    const double* const row = matrix + k * columns;
    double sum = 0.0;
    for (int64_t j = k + 1; j < columns; ++j) sum = sum + row[j] * coefficients[j];
    coefficients[k] = (rightHandSide[k] - sum) / row[k];
  }
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// The Vandermonde system of the points, its powers by repeated multiplication, reduced by Givens
// rotations and solved by back substitution straight into the caller's array, from the highest power
// down with one running sum per coefficient and a true division by its diagonal element. Fewer points
// than coefficients are refused before anything is allocated, so the triangle always has a row for
// every coefficient. An order of −1 asks for no coefficient and ends in the triangularization's
// null-argument status; a singular system is not detected and gives infinities or NaN.
void nTOLVUX100_polyfit(const double* x, const double* y, int32_t numPoints, double* coefficients, int32_t order,
                        int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (x == nullptr || y == nullptr || coefficients == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (order >= 0 && numPoints >= 0 && numPoints <= order) return rejectArguments(status, kStatusInvalidCount);

  // In 64 bits: order + 1 overflows 32 bits for the largest order, which passes the check above only
  // with a negative point count.
  const int64_t columns = int64_t{order} + 1;
  // Every element of both is written before it is read, row by row as the rotations reach it.
  ScratchArray matrix(designMatrixElements(numPoints, columns), ScratchArray::Unfilled{});
  ScratchArray rightHandSide(static_cast<uint64_t>(int64_t{numPoints}), ScratchArray::Unfilled{});
  if (matrix.outOfMemory()) reportFailure(status, kStatusOutOfMemory);
  if (rightHandSide.outOfMemory()) reportFailure(status, kStatusOutOfMemory);
  if (isFailed(status)) return;

  // Past the allocations order + 1 is negative or at most numPoints, so it fits 32 bits again.
  double* const design = matrix.data();
  double* const observed = rightHandSide.data();
  givensTriangularize(design, numPoints, static_cast<int32_t>(columns), observed, status,
                      [&](int64_t first, int64_t last) { fillVandermonde(x, y, first, last, columns, design, observed); });
  if (order >= 0) backSubstitute(matrix.data(), rightHandSide.data(), columns, coefficients);
}

void polyfit(const double* x, const double* y, int32_t numPoints, double* coefficients, int32_t order) {
  callWithFreshStatus(nTOLVUX100_polyfit, x, y, numPoints, coefficients, order);
}

}  // extern "C"
