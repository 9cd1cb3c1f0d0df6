// The type A uncertainty of fits: the covariance s^2 (X^T X)^-1 against long-double closed forms and
// normal equations, the scaled basis against the raw one and the core's own fit in t, the warning of
// an ill-conditioned basis, and the C interface's sizes and errors.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

using tolvuxu::test::sameBits;

// y = 0.5 - 1.5x + 0.25x^2 with a ripple of 0.01, on 30 points of [-2, 7].
struct Points {
  std::vector<double> x, y;
};

Points quadratic(double offset = 0.0, double span = 9.0, int count = 30) {
  Points points;
  for (int i = 0; i < count; ++i) {
    const double u = -2.0 + span * i / (count - 1);
    points.x.push_back(offset + u);
    points.y.push_back(0.5 - 1.5 * u + 0.25 * u * u + 0.01 * sin(1.7 * i));
  }
  return points;
}

// The least-squares solution in long double by the normal equations of the basis u^k (u = (x - centre)
// / scale), and with it s^2 and s^2 (U^T U)^-1; Gauss-Jordan on the augmented matrix.
struct LongFit {
  std::vector<long double> coefficients, covariance;
  long double rms;
};

LongFit longFit(const Points& points, int terms, long double centre = 0.0L, long double scale = 1.0L) {
  const size_t p = static_cast<size_t>(terms), n = points.x.size();
  std::vector<long double> a(p * 2 * p, 0.0L), b(p, 0.0L);
  for (size_t i = 0; i < n; ++i) {
    const long double u = (points.x[i] - centre) / scale;
    std::vector<long double> row(p);
    row[0] = 1.0L;
    for (size_t k = 1; k < p; ++k) row[k] = row[k - 1] * u;
    for (size_t j = 0; j < p; ++j) {
      for (size_t k = 0; k < p; ++k) a[j * 2 * p + k] += row[j] * row[k];
      b[j] += row[j] * points.y[i];
    }
  }
  for (size_t j = 0; j < p; ++j) a[j * 2 * p + p + j] = 1.0L;
  for (size_t j = 0; j < p; ++j) {
    const long double pivot = a[j * 2 * p + j];
    for (size_t k = 0; k < 2 * p; ++k) a[j * 2 * p + k] /= pivot;
    for (size_t i = 0; i < p; ++i) {
      if (i == j) continue;
      const long double factor = a[i * 2 * p + j];
      for (size_t k = 0; k < 2 * p; ++k) a[i * 2 * p + k] -= factor * a[j * 2 * p + k];
    }
  }
  LongFit fit;
  fit.coefficients.assign(p, 0.0L);
  for (size_t j = 0; j < p; ++j) {
    for (size_t k = 0; k < p; ++k) fit.coefficients[j] += a[j * 2 * p + p + k] * b[k];
  }
  long double squares = 0.0L;
  for (size_t i = 0; i < n; ++i) {
    const long double u = (points.x[i] - centre) / scale;
    long double value = 0.0L;
    for (size_t k = p; k-- > 0;) value = value * u + fit.coefficients[k];
    squares += (points.y[i] - value) * (points.y[i] - value);
  }
  fit.rms = sqrtl(squares / n);
  const long double variance = squares / static_cast<long double>(n - p);
  for (size_t j = 0; j < p; ++j) {
    for (size_t k = 0; k < p; ++k) fit.covariance.push_back(variance * a[j * 2 * p + p + k]);
  }
  return fit;
}

void expectNear(long double expected, double actual, long double relative, const std::string& what) {
  EXPECT_LE(fabsl(actual - expected), relative * fabsl(expected)) << what << ": " << actual << " for " << expected;
}

// The line's closed forms (the GUM, H.3): u(slope) = s / sqrt(Sxx), u(intercept)^2 = s^2 (1/n + mean^2
// / Sxx), their covariance -mean s^2 / Sxx; and a quadratic's covariance as the normal equations give
// it in long double. The uncertainties are the square roots of the covariance's diagonal, to the bit.
TEST(FitUncertainty, CovarianceAsInClosedFormAndLongDouble) {
  const Points points = quadratic();
  const tolvuxu::measure::Fit line = tolvuxu::measure::fit(points.x, points.y);
  long double mean = 0.0L, sxx = 0.0L, squares = 0.0L;
  for (double x : points.x) mean += x;
  mean /= points.x.size();
  for (double x : points.x) sxx += (x - mean) * (x - mean);
  for (size_t i = 0; i < points.x.size(); ++i) {
    const long double r = points.y[i] - (static_cast<long double>(line.slope) * points.x[i] + line.intercept);
    squares += r * r;
  }
  const long double s2 = squares / (points.x.size() - 2);
  EXPECT_EQ(line.degreesOfFreedom, 28);
  expectNear(sqrtl(s2), line.residualStandardError, 1e-14L, "s");
  expectNear(sqrtl(s2 / sxx), line.slopeUncertainty, 1e-13L, "u(slope)");
  expectNear(sqrtl(s2 * (1.0L / points.x.size() + mean * mean / sxx)), line.interceptUncertainty, 1e-13L, "u(intercept)");
  ASSERT_EQ(line.covariance.size(), 4u);
  expectNear(-mean * s2 / sxx, line.covariance[1], 1e-13L, "cov(intercept, slope)");
  EXPECT_TRUE(sameBits(line.covariance[1], line.covariance[2]));
  EXPECT_TRUE(sameBits(sqrt(line.covariance[0]), line.interceptUncertainty));
  EXPECT_TRUE(sameBits(sqrt(line.covariance[3]), line.slopeUncertainty));

  const tolvuxu::measure::Fit fit = tolvuxu::measure::fit(points.x, points.y, {2, false, false});
  const LongFit expected = longFit(points, 3);
  ASSERT_EQ(fit.covariance.size(), 9u);
  for (size_t k = 0; k < 9; ++k) expectNear(expected.covariance[k], fit.covariance[k], 1e-12L, "covariance " + std::to_string(k));
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(sqrt(fit.covariance[k * 4]), fit.uncertainties[k]));
  EXPECT_TRUE(isnan(fit.slopeUncertainty));
  EXPECT_LT(fit.conditionNumber, 1e3);
  EXPECT_TRUE(fit.warning.empty());
}

// Scaled: the coefficients of t are the core's own fit in t = (2x - (max + min)) / (max - min), bit
// for bit, and carried to powers of x they and their covariance are the raw fit's.
TEST(FitUncertainty, TheScaledBasisIsTheCoresFitInTAndTheRawFitInX) {
  const Points points = quadratic();
  const tolvuxu::measure::Fit raw = tolvuxu::measure::fit(points.x, points.y, {2, false, false});
  const tolvuxu::measure::Fit scaled = tolvuxu::measure::fit(points.x, points.y, {2, true, true});
  std::vector<double> t;
  for (double x : points.x) t.push_back((2.0 * x - (7.0 + -2.0)) / (7.0 - -2.0));
  const std::vector<double> inT = tolvuxu::polyfit(t, points.y, 2);
  ASSERT_EQ(scaled.scaledCoefficients.size(), 3u);
  for (size_t k = 0; k < 3; ++k) EXPECT_TRUE(sameBits(inT[k], scaled.scaledCoefficients[k])) << k;
  EXPECT_TRUE(scaled.scaled);
  EXPECT_TRUE(sameBits(-0x1p+1, scaled.scaledLow));
  EXPECT_TRUE(sameBits(0x1.cp+2, scaled.scaledHigh));
  for (size_t k = 0; k < 3; ++k) expectNear(raw.coefficients[k], scaled.coefficients[k], 1e-12L, "coefficient");
  for (size_t k = 0; k < 9; ++k) expectNear(raw.covariance[k], scaled.covariance[k], 1e-11L, "covariance");
  // The residuals are the polynomial's in t by Horner's rule.
  for (size_t i = 0; i < t.size(); ++i) {
    const double value = (inT[2] * t[i] + inT[1]) * t[i] + inT[0];
    EXPECT_TRUE(sameBits(points.y[i] - value, scaled.residuals[i])) << i;
  }
  EXPECT_FALSE(raw.scaled);
  EXPECT_TRUE(isnan(raw.scaledLow));
}

// x = 1e6 + [0, 1]: the raw powers are nearly parallel and their fit falls short of the least
// residuals, with a warning; the scaled fit reaches them (the long-double fit in the centred basis).
TEST(FitUncertainty, ScalingReachesTheBestResidualsWhereRawPowersWarn) {
  Points points;
  for (int i = 0; i < 21; ++i) {
    points.x.push_back(1e6 + i / 20.0);
    const double u = points.x.back() - 1e6;
    points.y.push_back(1.0 + 2.0 * u + 3.0 * u * u + 1e-3 * sin(1.7 * i));
  }
  const LongFit best = longFit(points, 3, 1e6L + 0.5L, 0.5L);
  tolvm_fit_options options;
  tolvm_fit_options_init(&options);
  options.order = 2;
  tolvm_fit_result raw;
  raw.size = sizeof raw;
  std::vector<double> coefficients(3);
  ASSERT_EQ(tolvm_fit(points.x.data(), points.y.data(), 21, &options, &raw, coefficients.data(), nullptr, nullptr),
            TOLVM_OK);
  EXPECT_EQ(raw.warnings, TOLVM_FIT_WARNING_ILL_CONDITIONED);
  EXPECT_GT(raw.condition_number, 1e8);
  EXPECT_NE(std::string(tolvm_fit_warning_text(&raw)).find("powers of x are ill-conditioned"), std::string::npos);
  EXPECT_GT(raw.residual_rms, 1.5 * static_cast<double>(best.rms));

  options.scaled = 1;
  tolvm_fit_result scaled;
  scaled.size = sizeof scaled;
  ASSERT_EQ(tolvm_fit(points.x.data(), points.y.data(), 21, &options, &scaled, coefficients.data(), nullptr, nullptr),
            TOLVM_OK);
  EXPECT_EQ(scaled.warnings, 0);
  EXPECT_STREQ(tolvm_fit_warning_text(&scaled), "");
  expectNear(best.rms, scaled.residual_rms, 1e-9L, "residual RMS");
}

// A caller of the first versions: options that end at the order fit raw powers, and a result that
// ends at R^2 gets no more. arrays may be null, and no degrees of freedom leave s NaN.
TEST(FitInterface, FirstVersionSizesAndNoDegreesOfFreedom) {
  const double x[] = {0.0, 1.0, 2.0}, y[] = {1.0, 2.0, 5.0};
  struct {
    tolvm_fit_options known;
  } options;
  memset(&options, 0x01, sizeof options);
  options.known.size = offsetof(tolvm_fit_options, scaled);
  options.known.order = 2;
  struct {
    tolvm_fit_result known;
  } first;
  memset(&first, 0x5a, sizeof first);
  first.known.size = offsetof(tolvm_fit_result, degrees_of_freedom);
  double coefficients[3];
  ASSERT_EQ(tolvm_fit(x, y, 3, &options.known, &first.known, coefficients, nullptr, nullptr), TOLVM_OK);
  EXPECT_EQ(first.known.size, offsetof(tolvm_fit_result, degrees_of_freedom));
  EXPECT_EQ(first.known.degrees_of_freedom, static_cast<int64_t>(0x5a5a5a5a5a5a5a5a));
  EXPECT_STREQ(tolvm_fit_warning_text(&first.known), "");

  tolvm_fit_result result;
  result.size = sizeof result;
  ASSERT_EQ(tolvm_fit_into(x, y, 3, &options.known, &result, nullptr), TOLVM_OK);
  EXPECT_EQ(result.scaled, 0);
  EXPECT_EQ(result.degrees_of_freedom, 0);
  EXPECT_TRUE(isnan(result.residual_standard_error));
}

// The line always has its two coefficients' uncertainties, however few the points: no room is
// taken from their count, and a singular basis warns with the line's own words.
TEST(FitInterface, ScaledOptionsOutOfRange) {
  const double x[] = {2.0, INFINITY, 3.0}, y[] = {1.0, 2.0, 5.0};
  struct Case {
    int32_t order, scaled;
    const char* message;
  };
  const Case cases[] = {
      {1, 2, "tolvm_fit_into: options->scaled is 2; 0 or 1"},
      {-1, 1, "tolvm_fit_into: options->scaled goes with a polynomial (order 0 and above), not the line"},
      {1, 1, "a scaled fit maps the range of x onto [-1, 1], and x from 2 to inf spans no finite range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    tolvm_fit_options options;
    tolvm_fit_options_init(&options);
    options.order = c.order;
    options.scaled = c.scaled;
    options.nan_policy = TOLVM_NAN_PROPAGATE;  // the infinite x reaches the scaling
    tolvm_fit_result result;
    result.size = sizeof result;
    double coefficients[2];
    tolvm_fit_arrays arrays{};
    arrays.size = sizeof arrays;
    arrays.coefficients = coefficients;
    EXPECT_EQ(tolvm_fit_into(x, y, 3, &options, &result, &arrays), TOLVM_ERROR_INVALID_ARGUMENT);
    EXPECT_STREQ(tolvm_last_error_message(), c.message);
  }
}

}  // namespace
