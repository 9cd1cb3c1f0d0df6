// Least-squares reduction of an overdetermined system to upper triangular form by plane rotations.
#ifndef TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H
#define TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

#include <type_traits>
#include <utility>

#include "frame/processor_features.h"
#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {

// Rotates the rows × columns row-major `matrix` in place until it is zero below the diagonal, applying
// every rotation to `rightHandSide` (rows entries) too; the first `columns` rows then hold the triangle
// whose solution is the least-squares one. Stores kStatusNullArgument when either array is null;
// columns ≤ 0 or rows ≤ 1 change nothing. Allocates nothing. Every vector path gives the same bits.
void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide, int32_t* status,
                         VectorPath path = widestVectorPath());

// The rotation length sqrt(a² + b²) without overflow: the smaller magnitude is divided by the larger,
// so the square stays at most 1, and the larger multiplies the root last. Equal magnitudes, and a NaN
// in either, take the second branch.
inline double rotationLength(double a, double b) {
  const double m = fabs(a);
  const double q = fabs(b);
  if (m > q) {
    const double t = q / m;
    return sqrt(t * t + 1.0) * m;
  }
  const double t = m / q;
  return sqrt(t * t + 1.0) * q;
}

// Rows j and i (i > j) of the rotation (c, s) from column j + 1 on, and their right-hand-side entries:
// row i becomes v·c − u·s and row j u·c + v·s, from old values u of row j and v of row i. Each column is
// its own lane, so their order does not matter.
//
// The column count is an int64_t, or a compile-time constant for the small systems of low-order fits:
// every loop then unrolls and no loop exit waits on a prediction; the operations are the same.
template <typename ColumnCount>
inline void applyRotation(double* matrix, ColumnCount columns, int64_t j, int64_t i, double* rightHandSide, double c,
                          double s) {
  double* const row = matrix + i * columns;
  double* const pivotRow = matrix + j * columns;
  const __m128d cc = _mm_set1_pd(c);
  const __m128d ss = _mm_set1_pd(s);
  int64_t k = j + 1;
  for (; k + 2 <= columns; k += 2) {
    const __m128d u = _mm_loadu_pd(pivotRow + k);
    const __m128d v = _mm_loadu_pd(row + k);
    _mm_storeu_pd(row + k, _mm_sub_pd(_mm_mul_pd(v, cc), _mm_mul_pd(u, ss)));
    _mm_storeu_pd(pivotRow + k, _mm_add_pd(_mm_mul_pd(u, cc), _mm_mul_pd(v, ss)));
  }
  if (k < columns) {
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

// The rotation that zeroes element (i, j) against the pivot (j, j), i > j, whose value is `pivot`; an
// element that already compares equal to zero is skipped. The reciprocal h = 1/r is taken once,
// c = a·h and s = h·b multiply by it, and the pivot becomes r and the eliminated element +0.0 directly
// rather than through the rotation formulas. Returns the new pivot, which the caller stores.
template <typename ColumnCount>
inline double rotateIntoPivot(double* matrix, ColumnCount columns, int64_t j, int64_t i, double* rightHandSide,
                              double pivot) {
  double* const element = matrix + i * columns + j;
  const double b = *element;
  if (b == 0.0) return pivot;
  const double r = rotationLength(pivot, b);
  const double h = 1.0 / r;
  *element = 0.0;
  applyRotation(matrix, columns, j, i, rightHandSide, pivot * h, h * b);
  return r;
}

// The rotations (j, i) of step t = i + 2j, pivot rows j from first to last, each pivot read from and
// written back to the matrix.
template <typename ColumnCount>
inline void rotateStep(double* matrix, ColumnCount columns, int64_t t, int64_t first, int64_t last,
                       double* rightHandSide) {
  for (int64_t j = first; j <= last; ++j) {
    double* const pivot = matrix + j * columns + j;
    *pivot = rotateIntoPivot(matrix, columns, j, t - 2 * j, rightHandSide, *pivot);
  }
}

// Fills rows [filled, filled + 64) (or up to `rows`) once step t reaches them.
template <typename FillRows>
inline void fillAhead(int64_t t, int64_t rows, int64_t& filled, FillRows& fillRows) {
  constexpr int64_t kRowsFilledAtOnce = 64;
  if (t < filled || filled >= rows) return;
  const int64_t next = filled + kRowsFilledAtOnce < rows ? filled + kRowsFilledAtOnce : rows;
  fillRows(filled, next);
  filled = next;
}

// The rotations of one step, computed in one iteration and applied in the next.
template <int64_t kColumns>
struct PendingRotations {
  double c[kColumns];
  double s[kColumns];
  bool rotate[kColumns];
};

// The rotations of pivot rows j and j + 1 at step t, rows i = t − 2j and i − 2, with both pivots in the
// two lanes of `pivots`: lane by lane the operations of rotateIntoPivot up to c and s, the branch on
// m > q in rotationLength becoming a choice of operands made the same way (so that both divisions and
// both square roots take one instruction each). A lane whose element already compares equal to zero
// keeps its pivot and is not applied; it computes from a = 1 and b = 0 meanwhile, which raises no flag.
template <int64_t kColumns>
inline __m128d computePivotPair(double* matrix, int64_t j, int64_t step, __m128d pivots,
                                PendingRotations<kColumns>& pending) {
  double* const element0 = matrix + (step - 2 * j) * kColumns + j;
  double* const element1 = matrix + (step - 2 * j - 2) * kColumns + j + 1;
  // One load a lane: each element was just written on its own, and a load spanning two such stores
  // would wait for both to retire.
  const __m128d b = _mm_loadh_pd(_mm_load_sd(element0), element1);
  const __m128d one = _mm_set1_pd(1.0);
  const __m128d skip = _mm_cmpeq_pd(b, _mm_setzero_pd());
  const int skipped = _mm_movemask_pd(skip);
  pending.rotate[j] = (skipped & 1) == 0;
  pending.rotate[j + 1] = (skipped & 2) == 0;
  const __m128d a = _mm_or_pd(_mm_and_pd(skip, one), _mm_andnot_pd(skip, pivots));
  const __m128d signs = _mm_set1_pd(-0.0);
  const __m128d m = _mm_andnot_pd(signs, a);
  const __m128d q = _mm_andnot_pd(signs, b);
  const __m128d mLarger = _mm_cmpgt_pd(m, q);
  const __m128d smaller = _mm_or_pd(_mm_and_pd(mLarger, q), _mm_andnot_pd(mLarger, m));
  const __m128d larger = _mm_or_pd(_mm_and_pd(mLarger, m), _mm_andnot_pd(mLarger, q));
  const __m128d t = _mm_div_pd(smaller, larger);
  const __m128d r = _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(t, t), one)), larger);
  const __m128d h = _mm_div_pd(one, r);
  // One store a lane: a later load of one lane from a two-lane store would wait for the store to retire.
  const __m128d c = _mm_mul_pd(a, h);
  const __m128d s = _mm_mul_pd(h, b);
  _mm_store_sd(pending.c + j, c);
  _mm_storeh_pd(pending.c + j + 1, c);
  _mm_store_sd(pending.s + j, s);
  _mm_storeh_pd(pending.s + j + 1, s);
  if (pending.rotate[j]) *element0 = 0.0;
  if (pending.rotate[j + 1]) *element1 = 0.0;
  return _mm_or_pd(_mm_and_pd(skip, pivots), _mm_andnot_pd(skip, r));
}

// The same for an odd last pivot row, alone.
template <int64_t kColumns>
inline double computePivot(double* matrix, int64_t j, int64_t step, double pivot, PendingRotations<kColumns>& pending) {
  double* const element = matrix + (step - 2 * j) * kColumns + j;
  const double b = *element;
  pending.rotate[j] = b != 0.0;
  if (b == 0.0) return pivot;
  const double r = rotationLength(pivot, b);
  const double h = 1.0 / r;
  *element = 0.0;
  pending.c[j] = pivot * h;
  pending.s[j] = h * b;
  return r;
}

template <int64_t kColumns, int64_t... kPivots>
inline void applyPending(double* matrix, int64_t step, double* rightHandSide, const PendingRotations<kColumns>& pending,
                         std::integer_sequence<int64_t, kPivots...>) {
  const std::integral_constant<int64_t, kColumns> columns;
  ((pending.rotate[kPivots]
        ? applyRotation(matrix, columns, kPivots, step - 2 * kPivots, rightHandSide, pending.c[kPivots],
                        pending.s[kPivots])
        : void()),
   ...);
}

// Column counts from which the pivots of a step go two to a vector, halving the divisions and roots the
// processor's divider takes. With two columns it has time for them one by one, and pivot 0, whose
// rotations wait on no other row, runs ahead rather than waiting with pivot 1.
inline constexpr int64_t kPairedColumns = 3;

// The pivots of a full step, kept from step to step: one a lane, or two to a vector and an odd last one
// alone.
template <int64_t kColumns>
struct StepPivots {
  static constexpr bool kPaired = kColumns >= kPairedColumns;
  static constexpr int64_t kDiagonal = kColumns + 1;
  __m128d pairs[kColumns / 2 + 1];
  double each[kColumns];

  explicit StepPivots(const double* matrix) {
    if constexpr (kPaired) {
      for (int64_t k = 0; k < kColumns / 2; ++k) {
        pairs[k] = _mm_set_pd(matrix[(2 * k + 1) * kDiagonal], matrix[2 * k * kDiagonal]);
      }
    }
    for (int64_t j = 0; j < kColumns; ++j) each[j] = matrix[j * kDiagonal];
  }

  void store(double* matrix) const {
    if constexpr (kPaired) {
      for (int64_t k = 0; k < kColumns / 2; ++k) {
        matrix[2 * k * kDiagonal] = _mm_cvtsd_f64(pairs[k]);
        matrix[(2 * k + 1) * kDiagonal] = _mm_cvtsd_f64(_mm_unpackhi_pd(pairs[k], pairs[k]));
      }
      if constexpr (kColumns % 2 == 1) matrix[(kColumns - 1) * kDiagonal] = each[kColumns - 1];
    } else {
      for (int64_t j = 0; j < kColumns; ++j) matrix[j * kDiagonal] = each[j];
    }
  }

  // The rotations of a step, into `pending`.
  void compute(double* matrix, int64_t step, PendingRotations<kColumns>& pending) {
    if constexpr (kPaired) {
      for (int64_t k = 0; k < kColumns / 2; ++k) {
        pairs[k] = computePivotPair<kColumns>(matrix, 2 * k, step, pairs[k], pending);
      }
      if constexpr (kColumns % 2 == 1) {
        each[kColumns - 1] = computePivot<kColumns>(matrix, kColumns - 1, step, each[kColumns - 1], pending);
      }
    } else {
      for (int64_t j = 0; j < kColumns; ++j) each[j] = computePivot<kColumns>(matrix, j, step, each[j], pending);
    }
  }
};


// Column counts up to which a step's rotations are applied in the next iteration, behind the next
// step's divisions and roots; with more, one step's own row updates already keep the processor busy
// while its divisions run, and holding them back only costs their stores and loads.
inline constexpr int64_t kOverlappedColumns = 5;

// Steps firstStep to lastStep, where every pivot row has its rotation and no pivot row is rotated into
// another any more. The pivots (j, j) then live in registers from step to step (nothing else reads or
// writes them meanwhile), so that each pivot's chain of rotations waits on no memory. For small systems
// each iteration computes the rotations of its step and then applies those of the step before: the rows
// the one reads (i = t − 2j) and the ones the other writes (i = t − 1 − 2j, and pivot rows) differ, so
// the divisions and roots of one step overlap the row updates of the last.
template <int64_t kColumns, typename Pivots, typename FillRows>
inline void rotateFullSteps(double* matrix, int64_t rows, int64_t firstStep, int64_t lastStep, double* rightHandSide,
                            int64_t& filled, FillRows& fillRows) {
  constexpr auto kPivots = std::make_integer_sequence<int64_t, kColumns>{};
  Pivots pivots(matrix);
  PendingRotations<kColumns> pending[2];
  for (int64_t t = firstStep; t <= lastStep; ++t) {
    fillAhead(t, rows, filled, fillRows);
    pivots.compute(matrix, t, pending[t & 1]);
    if constexpr (kColumns > kOverlappedColumns) {
      applyPending(matrix, t, rightHandSide, pending[t & 1], kPivots);
    } else {
      if (t > firstStep) applyPending(matrix, t - 1, rightHandSide, pending[(t - 1) & 1], kPivots);
    }
  }
  if constexpr (kColumns <= kOverlappedColumns) applyPending(matrix, lastStep, rightHandSide, pending[lastStep & 1], kPivots);
  pivots.store(matrix);
}

// The rotations of pivot rows j to j + 3 at step t, rows t − 2j, t − 2j − 2, t − 2j − 4 and t − 2j − 6,
// in the four lanes of one AVX vector: lane by lane what computePivotPair does in two, with the same
// predicates (m > q ordered and signalling like the scalar comparison, b == 0 quiet).
template <int64_t kColumns>
[[gnu::target("avx2")]] inline __m256d computePivotQuad(double* matrix, int64_t j, int64_t step, __m256d pivots,
                                                        PendingRotations<kColumns>& pending) {
  double* const element[4] = {matrix + (step - 2 * j) * kColumns + j, matrix + (step - 2 * j - 2) * kColumns + j + 1,
                              matrix + (step - 2 * j - 4) * kColumns + j + 2,
                              matrix + (step - 2 * j - 6) * kColumns + j + 3};
  const __m128d b01 = _mm_loadh_pd(_mm_load_sd(element[0]), element[1]);
  const __m128d b23 = _mm_loadh_pd(_mm_load_sd(element[2]), element[3]);
  const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(b01), b23, 1);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d skip = _mm256_cmp_pd(b, _mm256_setzero_pd(), _CMP_EQ_OQ);
  const int skipped = _mm256_movemask_pd(skip);
  const __m256d a = _mm256_blendv_pd(pivots, one, skip);
  const __m256d signs = _mm256_set1_pd(-0.0);
  const __m256d m = _mm256_andnot_pd(signs, a);
  const __m256d q = _mm256_andnot_pd(signs, b);
  const __m256d mLarger = _mm256_cmp_pd(m, q, _CMP_GT_OS);
  const __m256d smaller = _mm256_blendv_pd(m, q, mLarger);
  const __m256d larger = _mm256_blendv_pd(q, m, mLarger);
  const __m256d t = _mm256_div_pd(smaller, larger);
  const __m256d r = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(t, t), one)), larger);
  const __m256d h = _mm256_div_pd(one, r);
  const __m256d c = _mm256_mul_pd(a, h);
  const __m256d s = _mm256_mul_pd(h, b);
  // One store a lane, so that each of the later loads of one lane finds its store.
  const __m128d c01 = _mm256_castpd256_pd128(c), c23 = _mm256_extractf128_pd(c, 1);
  const __m128d s01 = _mm256_castpd256_pd128(s), s23 = _mm256_extractf128_pd(s, 1);
  _mm_store_sd(pending.c + j, c01);
  _mm_storeh_pd(pending.c + j + 1, c01);
  _mm_store_sd(pending.c + j + 2, c23);
  _mm_storeh_pd(pending.c + j + 3, c23);
  _mm_store_sd(pending.s + j, s01);
  _mm_storeh_pd(pending.s + j + 1, s01);
  _mm_store_sd(pending.s + j + 2, s23);
  _mm_storeh_pd(pending.s + j + 3, s23);
  for (int lane = 0; lane < 4; ++lane) {
    pending.rotate[j + lane] = (skipped & (1 << lane)) == 0;
    if (pending.rotate[j + lane]) *element[lane] = 0.0;
  }
  return _mm256_blendv_pd(r, pivots, skip);
}

// The pivots of a full step for the AVX2 path: four to a vector, then two left in a pair and an odd
// last one alone, as StepPivots has them.
template <int64_t kColumns>
struct QuadPivots {
  static constexpr int64_t kDiagonal = kColumns + 1;
  static constexpr int64_t kQuads = kColumns / 4;
  static constexpr int64_t kPaired = 4 * kQuads;  // the first pivot left after the quads
  __m256d quads[kQuads + 1];
  __m128d pair;
  double last;

  [[gnu::target("avx2")]] explicit QuadPivots(const double* matrix) {
    for (int64_t k = 0; k < kQuads; ++k) {
      quads[k] = _mm256_set_pd(matrix[(4 * k + 3) * kDiagonal], matrix[(4 * k + 2) * kDiagonal],
                               matrix[(4 * k + 1) * kDiagonal], matrix[4 * k * kDiagonal]);
    }
    if constexpr (kColumns % 4 >= 2) pair = _mm_set_pd(matrix[(kPaired + 1) * kDiagonal], matrix[kPaired * kDiagonal]);
    last = matrix[(kColumns - 1) * kDiagonal];
  }

  [[gnu::target("avx2")]] void store(double* matrix) const {
    for (int64_t k = 0; k < kQuads; ++k) {
      const __m128d low = _mm256_castpd256_pd128(quads[k]), high = _mm256_extractf128_pd(quads[k], 1);
      matrix[4 * k * kDiagonal] = _mm_cvtsd_f64(low);
      matrix[(4 * k + 1) * kDiagonal] = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
      matrix[(4 * k + 2) * kDiagonal] = _mm_cvtsd_f64(high);
      matrix[(4 * k + 3) * kDiagonal] = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
    if constexpr (kColumns % 4 >= 2) {
      matrix[kPaired * kDiagonal] = _mm_cvtsd_f64(pair);
      matrix[(kPaired + 1) * kDiagonal] = _mm_cvtsd_f64(_mm_unpackhi_pd(pair, pair));
    }
    if constexpr (kColumns % 2 == 1) matrix[(kColumns - 1) * kDiagonal] = last;
  }

  [[gnu::target("avx2")]] void compute(double* matrix, int64_t step, PendingRotations<kColumns>& pending) {
    for (int64_t k = 0; k < kQuads; ++k) quads[k] = computePivotQuad<kColumns>(matrix, 4 * k, step, quads[k], pending);
    if constexpr (kColumns % 4 >= 2) pair = computePivotPair<kColumns>(matrix, kPaired, step, pair, pending);
    if constexpr (kColumns % 2 == 1) last = computePivot<kColumns>(matrix, kColumns - 1, step, last, pending);
  }
};

// Column counts from which the AVX2 path takes four pivots a vector.
inline constexpr int64_t kQuadColumns = 4;

// The full steps with the pivots four to a vector, for a processor with AVX2; everything it calls is
// compiled into it for that processor.
template <int64_t kColumns, typename FillRows>
[[gnu::target("avx2"), gnu::flatten]] void rotateFullStepsAvx2(double* matrix, int64_t rows, int64_t firstStep,
                                                                int64_t lastStep, double* rightHandSide, int64_t& filled,
                                                                FillRows& fillRows) {
  rotateFullSteps<kColumns, QuadPivots<kColumns>>(matrix, rows, firstStep, lastStep, rightHandSide, filled, fillRows);
}

// The schedule: rotation (j, i) runs at step t = i + 2j. It touches rows j and i only, so rotations that
// share no row give the same bits in either order, and only the order of those that share one matters.
// Column by column, each column's rows in increasing order, puts (j, i) before (j, i') for i < i' (same
// pivot row), (j, i) before (j', i) for j < j' (same row), (j, i) before (i, i') (row i rotated into
// pivot j before it pivots its own column) and (j', j) before (j, i) (likewise); the steps keep each of
// these orders, as t grows along each, and the rotations of one step share no row. So the steps give
// the column-by-column bits. They also overlap in the processor: a rotation waits for the one before it
// on its pivot row (one step back) and for the one before it on its row (two steps back, and that chain
// is twice as long), while column by column every rotation waits for the last through its pivot.
template <typename ColumnCount, typename FillRows>
void sweepSteps(double* matrix, int64_t rows, ColumnCount columns, double* rightHandSide, FillRows& fillRows,
                VectorPath path) {
  int64_t filled = 0;
  const int64_t lastStep = rows - 1 + 2 * (columns - 1);
  for (int64_t t = 1; t <= lastStep; ++t) {
    fillAhead(t, rows, filled, fillRows);
    // Pivot rows j below the column count with j < i = t − 2j (so 3j < t), rows i that exist.
    const int64_t first = t - (rows - 1) > 0 ? (t - (rows - 1) + 1) / 2 : 0;
    const int64_t last = (t - 1) / 3 < columns - 1 ? (t - 1) / 3 : columns - 1;
    if constexpr (!std::is_same_v<ColumnCount, int64_t>) {
      // From the step where pivot row p − 1 has its first rotation, up to the last step with a row
      // for pivot 0, every step rotates one row into each pivot.
      if (first == 0 && last == columns - 1 && t <= rows - 1) {
        constexpr int64_t kColumns = ColumnCount::value;
        if (kColumns >= kQuadColumns && path == VectorPath::avx2) {
          rotateFullStepsAvx2<kColumns>(matrix, rows, t, rows - 1, rightHandSide, filled, fillRows);
        } else {
          rotateFullSteps<kColumns, StepPivots<kColumns>>(matrix, rows, t, rows - 1, rightHandSide, filled, fillRows);
        }
        t = rows - 1;
        continue;
      }
    }
    rotateStep(matrix, columns, t, first, last, rightHandSide);
  }
}

// Column counts up to this have a sweep of their own, unrolled.
inline constexpr int64_t kUnrolledColumns = 16;

template <typename FillRows, int64_t... kCounts>
void sweepStepsUnrolled(double* matrix, int64_t rows, int64_t columns, double* rightHandSide, FillRows& fillRows,
                        VectorPath path,
                        std::integer_sequence<int64_t, kCounts...>) {
  const bool unrolled =
      ((columns == kCounts + 1 &&
        (sweepSteps(matrix, rows, std::integral_constant<int64_t, kCounts + 1>{}, rightHandSide, fillRows, path),
         true)) ||
       ...);
  if (!unrolled) sweepSteps(matrix, rows, columns, rightHandSide, fillRows, path);
}

// givensTriangularize over rows that `fillRows(first, last)` writes, matrix rows and right-hand-side
// entries [first, last), just before the rotations first reach them, so that each row is rotated while
// it is still in cache; every row is written once the checks pass, also where nothing is rotated.
template <typename FillRows>
void givensTriangularize(double* matrix, int32_t rows, int32_t columns, double* rightHandSide, int32_t* status,
                         FillRows fillRows, VectorPath path = widestVectorPath()) {
  if (isFailed(status)) return;
  if (matrix == nullptr || rightHandSide == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (rows <= 1 || columns <= 0) {
    if (rows > 0) fillRows(int64_t{0}, int64_t{rows});
    return;
  }
  sweepStepsUnrolled(matrix, rows, columns, rightHandSide, fillRows, path,
                     std::make_integer_sequence<int64_t, kUnrolledColumns>{});
}

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FIT_GIVENS_TRIANGULARIZE_H
