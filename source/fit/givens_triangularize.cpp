// Givens least-squares triangularization of a system that the caller has filled.
#include "fit/givens_triangularize.h"

namespace tolvuxu::internal {

void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide, int32_t* status,
                         VectorPath path) {
  givensTriangularize(matrix, rows, columns, rightHandSide, status, [](int64_t, int64_t) {}, path);
}

}  // namespace tolvuxu::internal
