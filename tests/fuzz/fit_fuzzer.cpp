// Fuzzes the straight-line fit, the polynomial fit and the Givens triangularization beneath it, each
// against the straightforward version that the fit suites keep.
#include <vector>

#include "fit/givens_triangularize.h"
#include "reference_givens.h"
#include "reference_linear_fit.h"
#include "fuzz_support.h"

using namespace tolvuxu::fuzz;

namespace {

// Also the modulus for oversized counts, as `kMostPoints + 1`, so that 64 itself stays reachable.
constexpr uint32_t kMostPoints = 64;
constexpr int32_t kMostOrder = 8;

// Inputs and outputs sit in one state so that a single `==` covers them all. It compares bits and
// presence, so a stray write to `x` or `y` shows as readily as one to the results.
struct LineFit {
  HeapArray<double> x, y, slope, intercept;
  bool operator==(const LineFit&) const = default;
};

// Decodes the four pointers before the count, because whether the count must fit the arrays
// depends on all four being there.
void fuzzLinearFit(FuzzInput& input, const Trial& trial) {
  LineFit state;
  state.slope = outputOrNull(input);
  state.intercept = outputOrNull(input);
  // One value in eight gives a null pointer. An exhausted input reads as zero bytes, and 0 % 8 is
  // 0, so inputs that end early decode to null arguments.
  const bool xPresent = input.byte() % 8 != 0;
  const bool yPresent = input.byte() % 8 != 0;
  const bool allPresent = xPresent && yPresent && state.slope.present() && state.intercept.present();
  // With a null pointer the number of points is never looked at.
  uint32_t points = input.count(kMostPoints);
  // `count()` now and then returns any 32-bit value, which the routine would read past the arrays.
  // The remainder keeps 0 to 64 as they are and folds the rest: 1000 becomes 25.
  if (allPresent) points %= kMostPoints + 1;
  const size_t size = allPresent ? points : 1;
  state.x = HeapArray<double>(size, xPresent);
  state.y = HeapArray<double>(size, yPresent);
  // `allPresent` belongs in the condition: without it `size` is 1 and either array may be null, so
  // the first store would go through a null pointer.
  for (size_t i = 0; allPresent && i < size; ++i) {
    state.x[i] = input.sample();
    state.y[i] = input.sample();
  }

  // The last lambda runs only when an allocation was refused. Its condition is a negated string
  // literal, which is false, so reaching it at all ends the run with that text.
  checkEntryPoints(
      trial, state,
      [=](LineFit& s, int32_t* status) {
        nTOLVUX100_linearFitCoefFor(s.x.data(), s.y.data(), points, s.slope.data(), s.intercept.data(), status);
      },
      [=](LineFit& s) { linearFitCoefFor(s.x.data(), s.y.data(), points, s.slope.data(), s.intercept.data()); },
      [=](const LineFit& in, const LineFit& out, int32_t status) {
        if (!allPresent) return requireRejected(in, out, status, kStatusNullArgument);
        // Holds for 0 and 1 points as well: too few points are no error here, and the results must
        // still match the reference's.
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.x == in.x && out.y == in.y);
        // The reference's quotients, where the sums leave the double range too.
        const tolvuxu::reference::Line expected = tolvuxu::reference::linearFit(in.x.data(), in.y.data(), points);
        FUZZ_REQUIRE(sameOrBothNaN(out.slope[0], expected.slope));
        FUZZ_REQUIRE(sameOrBothNaN(out.intercept[0], expected.intercept));
      },
      [](const LineFit&, const LineFit&, const LineFit&) { FUZZ_REQUIRE(!"the line fit takes no storage"); });
}

struct PolynomialFit {
  HeapArray<double> x, y, coefficients;
  bool operator==(const PolynomialFit&) const = default;
};

void fuzzPolynomialFit(FuzzInput& input, const Trial& trial) {
  int32_t points = input.signedCount(static_cast<int32_t>(kMostPoints));
  // Three times in four the order is -2 to 8, since the remainder by 11 is 0 to 10; otherwise it
  // is any 32-bit value.
  int32_t order = input.byte() % 4 == 0 ? static_cast<int32_t>(input.bits<uint32_t>())
                                         : static_cast<int32_t>(input.byte() % (kMostOrder + 3)) - 2;
  // The routine reads the points only with a non-negative order below their number; the array sizes
  // then follow the counts, otherwise any counts go with arrays of one element.
  if (points > static_cast<int32_t>(kMostPoints)) points = points % static_cast<int32_t>(kMostPoints + 1);
  // Limits only orders that would really be solved. With 64 points, order 20 becomes 8; with 10
  // points it stays 20 and must be refused. The clamped order is still below `points`, so the case
  // stays solvable.
  if (order > kMostOrder && order < points) order = kMostOrder;
  const bool solvable = order >= 0 && points > order;
  PolynomialFit state;
  // Wider than `solvable`: order -1, or an order not below `points`, also comes with arrays of
  // full length.
  const bool readsPoints = points > 0 && order >= -1;
  state.x = samplesOrNull(input, readsPoints ? static_cast<size_t>(points) : 1);
  state.y = samplesOrNull(input, readsPoints ? static_cast<size_t>(points) : 1);
  // A polynomial of order n has n + 1 coefficients, so a write beyond them leaves the heap block.
  state.coefficients = HeapArray<double>(solvable ? static_cast<size_t>(order) + 1 : 1, input.byte() % 8 != 0);
  for (size_t k = 0; state.coefficients.present() && k < state.coefficients.size(); ++k) {
    state.coefficients[k] = -0x1.5555555555555p+77;
  }

  // Unlike the line fit, this one may have an allocation refused, and must then leave even the
  // coefficients untouched.
  checkEntryPoints(
      trial, state,
      [=](PolynomialFit& s, int32_t* status) {
        nTOLVUX100_polyfit(s.x.data(), s.y.data(), points, s.coefficients.data(), order, status);
      },
      [=](PolynomialFit& s) { polyfit(s.x.data(), s.y.data(), points, s.coefficients.data(), order); },
      [=](const PolynomialFit& in, const PolynomialFit& out, int32_t status) {
        // The order of these checks is the precedence expected of the routine: a null pointer
        // outranks a bad count.
        if (!in.x.present() || !in.y.present() || !in.coefficients.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        // Order n needs at least n + 1 points, so 3 points with order 3 are refused, as are 0
        // points with order 0.
        if (order >= 0 && points >= 0 && points <= order) {
          return requireRejected(in, out, status, kStatusInvalidCount);
        }
        // A negative number of points, or an order below -1 with points, sizes a scratch array that
        // cannot exist; order -1, or any negative order without points, asks for no coefficient.
        if (points < 0 || (order < -1 && points > 0)) return requireRejected(in, out, status, kStatusOutOfMemory);
        // What is left here is order -1 with points, or any negative order with 0 points.
        if (order < 0) return requireRejected(in, out, status, kStatusNullArgument);
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.x == in.x && out.y == in.y);
        const std::vector<double> expected = tolvuxu::reference::polyfit(in.x.data(), in.y.data(), points, order);
        for (size_t k = 0; k < expected.size(); ++k) FUZZ_REQUIRE(sameOrBothNaN(out.coefficients[k], expected[k]));
      },
      [](const PolynomialFit& in, const PolynomialFit& out, const PolynomialFit&) { FUZZ_REQUIRE(out == in); });
}

// The matrix is stored row by row: element (i, j) is at `i * columnCount + j`.
struct System {
  HeapArray<double> matrix, rightHandSide;
  bool operator==(const System&) const = default;
};

void fuzzGivens(FuzzInput& input, const Trial& trial) {
  // Rows run from -4 to 35 and columns from -3 to 12, so empty, negative, wide and tall systems
  // all occur.
  const int32_t rows = static_cast<int32_t>(input.byte() % 40) - 4;
  const int32_t columns = static_cast<int32_t>(input.byte() % 16) - 3;
  // A negative dimension must become 0 before the conversion to `size_t`, which would turn it into
  // a huge size. The arrays are then empty but not null, so any element access is out of bounds.
  const size_t rowCount = rows > 0 ? static_cast<size_t>(rows) : 0;
  const size_t columnCount = columns > 0 ? static_cast<size_t>(columns) : 0;
  System state;
  state.matrix = samplesOrNull(input, rowCount * columnCount);
  state.rightHandSide = samplesOrNull(input, rowCount);

  // There is no plain twin, so `nullptr` makes `checkEntryPoints` skip that comparison at compile
  // time.
  checkEntryPoints(
      trial, state,
      [=](System& s, int32_t* status) {
        tolvuxu::internal::givensTriangularize(s.matrix.data(), rows, columns, s.rightHandSide.data(), status);
      },
      nullptr,
      [=](const System& in, const System& out, int32_t status) {
        if (!in.matrix.present() || !in.rightHandSide.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        FUZZ_REQUIRE(status >= 0);
        // Empty and negative dimensions are accepted without an error, and a single row has
        // nothing below the diagonal, so nothing may change.
        if (rows <= 1 || columns <= 0) return FUZZ_REQUIRE(out == in);
        // Every element below the diagonal has been rotated away, or compared equal to zero already.
        for (size_t j = 0; j < columnCount; ++j) {
          // For 3 rows and 2 columns this visits elements 2, 4 and 5. The comparison accepts -0.0
          // but not a NaN.
          for (size_t i = j + 1; i < rowCount; ++i) FUZZ_REQUIRE(out.matrix[i * columnCount + j] == 0.0);
        }
        // The reference works in place, so it gets a deep copy and `in` stays intact.
        System expected = in;
        tolvuxu::reference::givensTriangularize(expected.matrix.data(), rows, columns, expected.rightHandSide.data());
        for (size_t e = 0; e < expected.matrix.size(); ++e) {
          FUZZ_REQUIRE(sameOrBothNaN(out.matrix[e], expected.matrix[e]));
        }
        for (size_t i = 0; i < rowCount; ++i) FUZZ_REQUIRE(sameOrBothNaN(out.rightHandSide[i], expected.rightHandSide[i]));
      },
      [](const System&, const System&, const System&) { FUZZ_REQUIRE(!"the triangularization takes no storage"); });
}

}  // namespace

// The first byte modulo 3 picks the operation, so a 4 runs the polynomial fit. Reordering the list
// changes what saved inputs decode to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneOf(data, size, {fuzzLinearFit, fuzzPolynomialFit, fuzzGivens});
}
