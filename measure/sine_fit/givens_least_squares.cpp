// Givens rotations of each new row into the triangle: the rotation of row j against the new row v
// by c = R[j][j] / h, s = v[j] / h, h = sqrt(R[j][j]^2 + v[j]^2), zeroes v[j] and leaves R upper
// triangular; the residual of the right-hand side is what stays in v, and is not kept.
#include "givens_least_squares.h"

#include <math.h>

namespace tolvuxu::measure::internal {

GivensLeastSquares::GivensLeastSquares(size_t columns) : columns_(columns) {}

void GivensLeastSquares::addRow(const double* row, double y) {
  std::array<double, kMaxColumns + 1> v{};
  for (size_t m = 0; m < columns_; ++m) v[m] = row[m];
  v[columns_] = y;
  for (size_t j = 0; j < columns_; ++j) {
    if (v[j] == 0.0) continue;
    std::array<double, kMaxColumns + 1>& rj = r_[j];
    const double h = sqrt(rj[j] * rj[j] + v[j] * v[j]);
    const double c = rj[j] / h;
    const double s = v[j] / h;
    rj[j] = h;
    v[j] = 0.0;
    for (size_t m = j + 1; m <= columns_; ++m) {
      const double upper = rj[m];
      rj[m] = c * upper + s * v[m];
      v[m] = c * v[m] - s * upper;
    }
  }
}

bool GivensLeastSquares::solve(double* x) const {
  std::array<double, kMaxColumns> solution{};
  for (size_t j = columns_; j-- > 0;) {
    const std::array<double, kMaxColumns + 1>& rj = r_[j];
    if (rj[j] == 0.0) return false;
    double sum = rj[columns_];
    for (size_t m = j + 1; m < columns_; ++m) sum = sum - rj[m] * solution[m];
    solution[j] = sum / rj[j];
  }
  for (size_t j = 0; j < columns_; ++j) x[j] = solution[j];
  return true;
}

}  // namespace tolvuxu::measure::internal
