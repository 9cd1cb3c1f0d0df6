// The covariance of least-squares coefficients by the GUM's type A evaluation (4.2, and the
// least-squares example H.3): with s^2 = sum r^2 / (n - p) the residual variance on n - p degrees of
// freedom, p the number of coefficients, the coefficients' covariance is s^2 (X^T X)^-1 and their
// standard uncertainties the square roots of its diagonal. X^T X is never formed: a Givens QR of the
// design matrix gives R with X^T X = R^T R, so (X^T X)^-1 = R^-1 R^-T, whose condition is that of X
// and not its square.
//
// R comes from the reference Givens triangularisation (reference/reference_givens.h, the one the core
// is held to bit for bit), fed a block of design rows at a time beneath the R of the rows before: the
// memory stays that of one block, and no call sees more rows than an int32_t counts.
#include "coefficient_covariance.h"

#include <math.h>
#include <stddef.h>

#include "reference_givens.h"

namespace tolvuxu::measure::internal {
namespace {

constexpr int64_t kBlockRows = 4096;

}  // namespace

std::vector<double> triangularFactor(tolvuxu::ArrayView<const double> u, int32_t terms) {
  const int64_t p = terms;
  const int64_t n = static_cast<int64_t>(u.size());
  std::vector<double> factor(static_cast<size_t>(p * p), 0.0);
  std::vector<double> block(static_cast<size_t>((p + kBlockRows) * p));
  std::vector<double> rightHandSide(static_cast<size_t>(p + kBlockRows));
  for (int64_t first = 0; first < n; first += kBlockRows) {
    const int64_t rows = n - first < kBlockRows ? n - first : kBlockRows;
    for (int64_t k = 0; k < p * p; ++k) block[static_cast<size_t>(k)] = factor[static_cast<size_t>(k)];
    for (int64_t i = 0; i < rows; ++i) {
      double* const row = block.data() + (p + i) * p;
      double power = 1.0;
      for (int64_t k = 0; k < p; ++k) {
        row[k] = power;
        power = power * u.data()[first + i];
      }
    }
    tolvuxu::reference::givensTriangularize(block.data(), static_cast<int32_t>(p + rows), terms, rightHandSide.data());
    for (int64_t k = 0; k < p * p; ++k) factor[static_cast<size_t>(k)] = block[static_cast<size_t>(k)];
  }
  return factor;
}

namespace {

// R^-1, upper triangular, column by column by back substitution, each sum in increasing index.
std::vector<double> inverseOf(const std::vector<double>& r, int64_t p) {
  std::vector<double> inverse(static_cast<size_t>(p * p), 0.0);
  for (int64_t j = 0; j < p; ++j) {
    inverse[static_cast<size_t>(j * p + j)] = 1.0 / r[static_cast<size_t>(j * p + j)];
    for (int64_t i = j - 1; i >= 0; --i) {
      double sum = 0.0;
      for (int64_t k = i + 1; k <= j; ++k) sum = sum + r[static_cast<size_t>(i * p + k)] * inverse[static_cast<size_t>(k * p + j)];
      inverse[static_cast<size_t>(i * p + j)] = -sum / r[static_cast<size_t>(i * p + i)];
    }
  }
  return inverse;
}

// The largest column sum of |a| with column j scaled by scale[j].
double columnNorm(const std::vector<double>& a, int64_t p, const std::vector<double>& scale) {
  double largest = 0.0;
  for (int64_t j = 0; j < p; ++j) {
    double sum = 0.0;
    for (int64_t i = 0; i < p; ++i) sum = sum + fabs(a[static_cast<size_t>(i * p + j)]) * scale[static_cast<size_t>(j)];
    if (!(sum <= largest)) largest = sum;
  }
  return largest;
}

}  // namespace

double conditionNumber(const std::vector<double>& factor, int32_t terms) {
  const int64_t p = terms;
  // Column j of R has the length of column j of X; with D the diagonal of those lengths, R D^-1 has
  // unit columns and D R^-1 is its inverse.
  std::vector<double> length(static_cast<size_t>(p)), inverseLength(static_cast<size_t>(p));
  for (int64_t j = 0; j < p; ++j) {
    double sum = 0.0;
    for (int64_t i = 0; i <= j; ++i) sum = sum + factor[static_cast<size_t>(i * p + j)] * factor[static_cast<size_t>(i * p + j)];
    length[static_cast<size_t>(j)] = sqrt(sum);
    inverseLength[static_cast<size_t>(j)] = 1.0 / length[static_cast<size_t>(j)];
  }
  const std::vector<double> inverse = inverseOf(factor, p);
  std::vector<double> scaledInverse(static_cast<size_t>(p * p));
  for (int64_t i = 0; i < p; ++i) {
    for (int64_t j = 0; j < p; ++j) {
      scaledInverse[static_cast<size_t>(i * p + j)] = length[static_cast<size_t>(i)] * inverse[static_cast<size_t>(i * p + j)];
    }
  }
  const std::vector<double> ones(static_cast<size_t>(p), 1.0);
  const double condition = columnNorm(factor, p, inverseLength) * columnNorm(scaledInverse, p, ones);
  return isnan(condition) ? INFINITY : condition;
}

std::vector<double> coefficientCovariance(const std::vector<double>& factor, int32_t terms, double variance) {
  const int64_t p = terms;
  const std::vector<double> inverse = inverseOf(factor, p);
  std::vector<double> covariance(static_cast<size_t>(p * p));
  for (int64_t i = 0; i < p; ++i) {
    for (int64_t j = 0; j < p; ++j) {
      // Row i of R^-1 times row j: R^-1 is upper triangular, so from the later of the two diagonals.
      double sum = 0.0;
      for (int64_t k = i > j ? i : j; k < p; ++k) {
        sum = sum + inverse[static_cast<size_t>(i * p + k)] * inverse[static_cast<size_t>(j * p + k)];
      }
      covariance[static_cast<size_t>(i * p + j)] = variance * sum;
    }
  }
  return covariance;
}

}  // namespace tolvuxu::measure::internal
