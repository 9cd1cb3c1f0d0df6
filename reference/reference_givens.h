// The straightforward Givens triangularization, column by column and each column's rows in increasing
// order, and the polynomial fit on it, against which the library's stepped sweep is compared bit for
// bit.
#ifndef TOLVUXU_REFERENCE_GIVENS_H
#define TOLVUXU_REFERENCE_GIVENS_H

#include <math.h>
#include <stdint.h>

#include <vector>

namespace tolvuxu::reference {

// Turns the row-major matrix upper triangular in place, clearing one entry below the diagonal at a
// time, and applies each rotation to the right-hand side as well. The rotations are not kept, so
// both must go through together. The fit fills a matrix with powers of x, triangularizes it, and
// back-substitutes from the triangle and the leading right-hand entries.
inline void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide) {
  for (int64_t j = 0; j < columns; ++j) {
    for (int64_t i = j + 1; i < rows; ++i) {
      double* const row = matrix + i * columns;
      const double b = row[j];
      if (b == 0.0) continue;
      double* const pivotRow = matrix + j * columns;
      const double a = pivotRow[j];
      const double m = fabs(a);
      const double q = fabs(b);
      double r;
      // Dividing by the larger magnitude keeps t at most 1 for finite entries, so its square
      // cannot overflow, and b != 0 keeps the divisor nonzero. With a = 3, b = 4: t = 0.75, r = 5,
      // c = 0.6, s = 0.8.
      if (m > q) {
        const double t = q / m;
        r = sqrt(t * t + 1.0) * m;
      } else {
        const double t = m / q;
        r = sqrt(t * t + 1.0) * q;
      }
      const double h = 1.0 / r;
      pivotRow[j] = r;
      row[j] = 0.0;
      const double c = a * h;
      const double s = h * b;
      for (int64_t k = j + 1; k < columns; ++k) {
        const double u = pivotRow[k];
        const double v = row[k];
        row[k] = v * c - u * s;
        pivotRow[k] = u * c + v * s;
      }
      const double u = rightHandSide[j];
      const double v = rightHandSide[i];
      rightHandSide[i] = v * c - u * s;
      rightHandSide[j] = u * c + v * s;
    }
  }
}

// The coefficients for at least order + 1 points.
inline std::vector<double> polyfit(const double* x, const double* y, int32_t numPoints, int32_t order) {
  const int64_t columns = int64_t{order} + 1;
  std::vector<double> matrix(static_cast<size_t>(numPoints * columns)), rightHandSide(y, y + numPoints);
  for (int64_t i = 0; i < numPoints; ++i) {
    double power = 1.0;
    for (int64_t k = 0; k < columns; ++k) {
      matrix[i * columns + k] = power;
      power = power * x[i];
    }
  }
  givensTriangularize(matrix.data(), numPoints, static_cast<int32_t>(columns), rightHandSide.data());
  std::vector<double> coefficients(static_cast<size_t>(columns));
  // Highest power first, since each coefficient needs those after it; every diagonal entry must be
  // nonzero.
  for (int64_t k = columns - 1; k >= 0; --k) {
    double sum = 0.0;
    for (int64_t j = k + 1; j < columns; ++j) sum = sum + matrix[k * columns + j] * coefficients[j];
    coefficients[k] = (rightHandSide[k] - sum) / matrix[k * columns + k];
  }
  return coefficients;
}

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_GIVENS_H
