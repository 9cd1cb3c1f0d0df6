// Linear least squares on a few columns, row by row, by Givens rotations into an upper triangle.
// The sine fit's columns (cos, sin, 1, and the four-parameter fit's frequency term) are close to
// collinear at low frequencies and short records, where normal equations would square their
// condition number; rotating each row into the triangle as it comes keeps the work in index order
// and needs no copy of the design matrix.
#ifndef TOLVUXU_MEASURE_SINE_FIT_GIVENS_LEAST_SQUARES_H
#define TOLVUXU_MEASURE_SINE_FIT_GIVENS_LEAST_SQUARES_H

#include <stddef.h>

#include <array>

namespace tolvuxu::measure::internal {

// The least-squares solution x of A x ~ y for at most kMaxColumns columns, A's rows added in order.
class GivensLeastSquares {
 public:
  static constexpr size_t kMaxColumns = 4;

  explicit GivensLeastSquares(size_t columns);

  // Adds the row `row` (its first `columns` values) with right-hand side y.
  void addRow(const double* row, double y);

  // The solution, by back substitution; false when a column lies in the span of the others (a zero
  // on the triangle's diagonal), and x is then untouched.
  bool solve(double* x) const;

 private:
  size_t columns_;
  // The triangle R beside its right-hand side Q^T y: row j holds R[j][0 .. columns - 1] and then
  // (Q^T y)[j] at index columns.
  std::array<std::array<double, kMaxColumns + 1>, kMaxColumns> r_{};
};

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_SINE_FIT_GIVENS_LEAST_SQUARES_H
