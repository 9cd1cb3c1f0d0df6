// Least-squares reduction of an overdetermined system to upper triangular form by plane rotations.
#ifndef TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H
#define TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H

#include <stdint.h>

namespace tolvuxu::internal {

// Rotates the rows × columns row-major `matrix` in place until it is zero below the diagonal, applying
// every rotation to `rightHandSide` (rows entries) too; the first `columns` rows then hold the triangle
// whose solution is the least-squares one. Stores kStatusNullArgument when either array is null;
// columns ≤ 0 or rows ≤ 1 change nothing. Allocates nothing.
void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide, int32_t* status);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H
