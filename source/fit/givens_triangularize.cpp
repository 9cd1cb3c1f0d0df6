// Givens least-squares triangularization.
#include "fit/givens_triangularize.h"

#include <math.h>

#include "frame/status.h"

namespace tolvuxu::internal {
namespace {

// The rotation length sqrt(a² + b²) without overflow: the smaller magnitude is divided by the larger,
// so the square stays at most 1, and the larger multiplies the root last. Equal magnitudes, and a NaN
// in either, take the second branch.
double rotationLength(double a, double b) {
  const double m = fabs(a);
  const double q = fabs(b);
  if (m > q) {
    const double t = q / m;
    return sqrt(t * t + 1.0) * m;
  }
  const double t = m / q;
  return sqrt(t * t + 1.0) * q;
}

// Row i becomes v·c − u·s and row j u·c + v·s, from old values u of row j and v of row i that are both
// read before either is written. Each element is its own lane, so their order does not matter.
void rotate(double* rowJ, double* rowI, int64_t count, double c, double s) {
  for (int64_t k = 0; k < count; ++k) {
    const double u = rowJ[k];
    const double v = rowI[k];
    rowI[k] = v * c - u * s;
    rowJ[k] = u * c + v * s;
  }
}

}  // namespace

// Column by column, each row below the diagonal is rotated into the pivot row in increasing row order,
// and a row whose element already compares equal to zero is skipped. The reciprocal h = 1/r is taken
// once per rotation and c = a·h, s = h·b multiply by it; the pivot receives r and the eliminated
// element +0.0 directly rather than through the rotation formulas.
void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide, int32_t* status) {
  if (isFailed(status)) return;
  if (matrix == nullptr || rightHandSide == nullptr) return rejectArguments(status, kStatusNullArgument);
  for (int64_t j = 0; j < columns; ++j) {
    for (int64_t i = j + 1; i < rows; ++i) {
      double* const row = matrix + i * columns;
      const double b = row[j];
      if (b == 0.0) continue;
      // Formed only here: with more columns than rows, row j of a late column does not exist.
      double* const pivotRow = matrix + j * columns;
      const double a = pivotRow[j];
      const double r = rotationLength(a, b);
      const double h = 1.0 / r;
      pivotRow[j] = r;
      row[j] = 0.0;
      const double c = a * h;
      const double s = h * b;
      rotate(pivotRow + j + 1, row + j + 1, columns - j - 1, c, s);
      rotate(rightHandSide + j, rightHandSide + i, 1, c, s);
    }
  }
}

}  // namespace tolvuxu::internal
