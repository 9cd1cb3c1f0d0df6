// Fits and their residuals: points whose residuals are known exactly, the core's own coefficients,
// a long-double recomputation of the residual figures, the optional arrays and the C interface's
// errors.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/address_space_cap.h"
#include "support/bit_exact.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

using tolvuxu::test::isNaN;
using tolvuxu::test::sameBits;

::testing::AssertionResult sameBitsOrNaN(double expected, double actual) {
  return isnan(expected) ? isNaN(actual) : sameBits(expected, actual);
}

void expectSameElements(const std::vector<double>& expected, const std::vector<double>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBitsOrNaN(expected[i], actual[i])) << "element " << i;
}

// Residual patterns orthogonal to 1 and x leave the least-squares line y = 2x + 1 exactly, with
// small integers throughout, so every figure is exact or one rounding of a known ratio.
TEST(FitResiduals, KnownResidualsOfALineAndAPolynomial) {
  struct Case {
    const char* label;
    std::vector<double> y;
    std::optional<int32_t> order;
    std::vector<double> coefficients, fitted, residuals;
    double rms, largest, largestX, rSquared;
  };
  const std::vector<double> x = {0, 1, 2, 3};
  const Case cases[] = {
      {"a perfect line", {1, 3, 5, 7}, std::nullopt, {}, {1, 3, 5, 7}, {0, 0, 0, 0}, 0.0, 0.0, 0.0, 1.0},
      // sqrt(6 / 4), and 1 - 6 / 26 with the mean 4.
      {"a line with residuals 1, -2, 1, 0", {2, 1, 6, 7}, std::nullopt, {}, {1, 3, 5, 7}, {1, -2, 1, 0},
       0x1.3988e1409212ep+0, 2.0, 1.0, 0x1.89d89d89d89d8p-1},
      {"the same line as a polynomial of order 1", {2, 1, 6, 7}, 1, {1, 2}, {1, 3, 5, 7}, {1, -2, 1, 0},
       0x1.3988e1409212ep+0, 2.0, 1.0, 0x1.89d89d89d89d8p-1},
      // The mean as order 0: the residuals are the deviations, R^2 is 0, and of the equal |r| the
      // first is the largest.
      {"a constant", {3, 4, 5, 6}, 0, {4.5}, {4.5, 4.5, 4.5, 4.5}, {-1.5, -0.5, 0.5, 1.5}, 0x1.1e3779b97f4a8p+0, 1.5,
       0.0, 0.0},
      // An infinite y makes the constant infinite: the first residual is inf - inf, passed over for
      // the first number after it.
      {"a NaN residual passed over", {INFINITY, 0, 1, 2}, 0, {INFINITY}, {INFINITY, INFINITY, INFINITY, INFINITY},
       {NAN, -INFINITY, -INFINITY, -INFINITY}, NAN, INFINITY, 1.0, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Under propagate, which the infinite y needs and which leaves finite points as they are.
    tolvuxu::measure::FitOptions options{c.order, true};
    options.nanPolicy = tolvuxu::measure::NanPolicy::kPropagate;
    const tolvuxu::measure::Fit fit = tolvuxu::measure::fit(x, c.y, options);
    EXPECT_EQ(fit.points, 4);
    EXPECT_EQ(fit.order, c.order);
    if (!c.order) {
      EXPECT_TRUE(sameBits(2.0, fit.slope));
      EXPECT_TRUE(sameBits(1.0, fit.intercept));
    } else {
      EXPECT_TRUE(isNaN(fit.slope));
      EXPECT_TRUE(isNaN(fit.intercept));
    }
    expectSameElements(c.coefficients, fit.coefficients);
    expectSameElements(c.fitted, fit.fitted);
    expectSameElements(c.residuals, fit.residuals);
    EXPECT_TRUE(sameBitsOrNaN(c.rms, fit.residualRms));
    EXPECT_TRUE(sameBits(c.largest, fit.largestResidual));
    EXPECT_TRUE(sameBits(c.largestX, fit.largestResidualX));
    EXPECT_TRUE(sameBitsOrNaN(c.rSquared, fit.rSquared));
  }
}

// Points near y = 0.5 + 2x + 0.01x^2 with a deterministic noise.
struct Points {
  std::vector<double> x, y;
};
Points noisyPoints() {
  Points points;
  uint64_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double noise = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    const double x = -3.0 + 0.05 * i;
    points.x.push_back(x);
    points.y.push_back(0.5 + 2.0 * x + 0.01 * x * x + 0.1 * noise);
  }
  return points;
}

TEST(FitResiduals, CoefficientsAreTheCoresAndFiguresAgreeWithLongDouble) {
  const Points p = noisyPoints();
  const tolvuxu::Line line = tolvuxu::linearFit(p.x, p.y);
  const tolvuxu::measure::Fit asLine = tolvuxu::measure::fit(p.x, p.y);
  EXPECT_TRUE(sameBits(line.slope, asLine.slope));
  EXPECT_TRUE(sameBits(line.intercept, asLine.intercept));

  const tolvuxu::measure::Fit fit = tolvuxu::measure::fit(p.x, p.y, {2, true});
  expectSameElements(tolvuxu::polyfit(p.x, p.y, 2), fit.coefficients);
  long double squares = 0.0L, sumY = 0.0L, largest = -1.0L, largestX = 0.0L;
  for (size_t i = 0; i < p.x.size(); ++i) {
    const long double at = p.x[i];
    const long double f = (static_cast<long double>(fit.coefficients[2]) * at + fit.coefficients[1]) * at + fit.coefficients[0];
    const long double r = p.y[i] - f;
    EXPECT_NEAR(static_cast<double>(r), fit.residuals[i], 1e-14) << "point " << i;
    squares += r * r;
    sumY += p.y[i];
    if (fabsl(r) > largest) {
      largest = fabsl(r);
      largestX = at;
    }
  }
  const long double meanY = sumY / p.x.size();
  long double spread = 0.0L;
  for (double y : p.y) spread += (y - meanY) * (y - meanY);
  EXPECT_NEAR(fit.residualRms, static_cast<double>(sqrtl(squares / p.x.size())), 1e-15);
  EXPECT_NEAR(fit.largestResidual, static_cast<double>(largest), 1e-14);
  EXPECT_EQ(fit.largestResidualX, static_cast<double>(largestX));
  EXPECT_NEAR(fit.rSquared, static_cast<double>(1.0L - squares / spread), 1e-15);
}

// The arrays of fitted values and residuals are the caller's choice, and change none of the figures.
TEST(FitInterface, FittedAndResidualsMayBeNull) {
  const Points p = noisyPoints();
  const int64_t n = static_cast<int64_t>(p.x.size());
  tolvm_fit_options options;
  tolvm_fit_options_init(&options);
  options.order = 2;
  tolvm_fit_result both{}, neither{}, residualsOnly{};
  both.size = neither.size = residualsOnly.size = sizeof(tolvm_fit_result);
  double c1[3], c2[3], c3[3];
  std::vector<double> fitted(p.x.size()), residuals(p.x.size()), alone(p.x.size());
  ASSERT_EQ(tolvm_fit(p.x.data(), p.y.data(), n, &options, &both, c1, fitted.data(), residuals.data()), TOLVM_OK);
  ASSERT_EQ(tolvm_fit(p.x.data(), p.y.data(), n, &options, &neither, c2, nullptr, nullptr), TOLVM_OK);
  ASSERT_EQ(tolvm_fit(p.x.data(), p.y.data(), n, &options, &residualsOnly, c3, nullptr, alone.data()), TOLVM_OK);
  EXPECT_EQ(memcmp(&both, &neither, sizeof both), 0);
  EXPECT_EQ(memcmp(&both, &residualsOnly, sizeof both), 0);
  EXPECT_EQ(memcmp(c1, c2, sizeof c1), 0);
  expectSameElements(residuals, alone);
  // Null coefficients are the line's: it has none.
  options.order = -1;
  EXPECT_EQ(tolvm_fit(p.x.data(), p.y.data(), n, &options, &neither, nullptr, nullptr, nullptr), TOLVM_OK);
  EXPECT_EQ(neither.order, -1);
}

TEST(FitInterface, RefusesWhatNoCallCouldTake) {
  const double x[] = {0, 1, 2}, y[] = {1, 2, 4};
  double coefficients[2];
  tolvm_fit_options line, polynomial, below, shortOptions;
  tolvm_fit_options_init(&line);
  polynomial = below = shortOptions = line;
  polynomial.order = 1;
  below.order = -2;
  shortOptions.size = 4;
  tolvm_fit_result result{};
  result.size = sizeof result;
  tolvm_fit_result shortResult{};
  shortResult.size = 8;
  struct Case {
    const char* label;
    const double *x, *y;
    int64_t count;
    const tolvm_fit_options* options;
    tolvm_fit_result* result;
    double* coefficients;
    const char* message;
  };
  const Case cases[] = {
      {"null result", x, y, 3, &line, nullptr, nullptr, "tolvm_fit: result is null"},
      {"short result", x, y, 3, &line, &shortResult, nullptr, "tolvm_fit: result->size is 8, below the"},
      {"short options", x, y, 3, &shortOptions, &result, nullptr, "tolvm_fit: options->size is 4, below the"},
      {"order below -1", x, y, 3, &below, &result, coefficients, "tolvm_fit: options->order is -2"},
      {"negative count", x, y, -3, &line, &result, nullptr, "tolvm_fit: count is -3"},
      {"null x", nullptr, y, 3, &line, &result, nullptr, "tolvm_fit: x is null"},
      {"null y", x, nullptr, 3, &line, &result, nullptr, "tolvm_fit: y is null"},
      {"a polynomial without room for its coefficients", x, y, 3, &polynomial, &result, nullptr,
       "tolvm_fit: coefficients is null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(tolvm_fit(c.x, c.y, c.count, c.options, c.result, c.coefficients, nullptr, nullptr),
              TOLVM_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(std::string(tolvm_last_error_message()).rfind(c.message, 0), 0u) << tolvm_last_error_message();
  }
  EXPECT_THROW(tolvuxu::measure::fit(std::vector<double>{1, 2}, std::vector<double>{1, 2, 3}), std::invalid_argument);
}

// Points at fewer values of x than the fit has coefficients determine no fit: refused, where the core
// would give NaN (a line through one x) or coefficients of rounding noise (a quadratic through two).
TEST(FitInterface, PointsAtTooFewValuesOfXAreRefused) {
  struct Case {
    std::vector<double> x;
    int32_t order;
    const char* message;
  };
  const Case cases[] = {
      {{1.0, 1.0, 1.0}, -1, "the line is not determined by 3 points at 1 value of x: it takes 2 distinct values"},
      {{5.0}, -1, "the line is not determined by 1 point at 1 value of x: it takes 2 distinct values"},
      {{}, -1, "the line is not determined by 0 points at 0 values of x: it takes 2 distinct values"},
      {{0.0, -0.0, NAN}, -1, "the line is not determined by 3 points at 1 value of x: it takes 2 distinct values"},
      {{1.0, 2.0, 1.0, 2.0}, 2, "a polynomial of order 2 is not determined by 4 points at 2 values of x: it takes 3 "
                                "distinct values"},
      {{NAN, NAN}, 0, "a polynomial of order 0 is not determined by 2 points at 0 values of x: it takes 1 distinct "
                      "value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const bool scaled : {false, true}) {
      if (scaled && c.order < 0) continue;
      tolvm_fit_options options;
      tolvm_fit_options_init(&options);
      options.order = c.order;
      options.scaled = scaled ? 1 : 0;
      options.nan_policy = TOLVM_NAN_PROPAGATE;  // a NaN x let through is no value of x
      const std::vector<double> y(c.x.size(), 2.0);
      tolvm_fit_result result{};
      result.size = sizeof result;
      double coefficients[3];
      EXPECT_EQ(tolvm_fit(c.x.data(), y.data(), static_cast<int64_t>(c.x.size()), &options, &result, coefficients,
                          nullptr, nullptr),
                TOLVM_ERROR_BAD_INPUT);
      EXPECT_STREQ(tolvm_last_error_message(), c.message);
    }
  }
}

// A refusal by the core names what it was given, and writes none of the caller's arrays.
TEST(FitInterface, ARefusalWritesNothing) {
  const double x[] = {0, 1}, y[] = {1, 3};
  struct Case {
    int32_t order;
    const char* message;
  };
  const Case cases[] = {
      {2, "nTOLVUX100_polyfit refused 2 points for order 2 with kStatusInvalidCount (-50008): a count argument is out "
          "of its range"},
      {2147483647, "nTOLVUX100_polyfit refused 2 points for order 2147483647 with kStatusInvalidCount (-50008): a "
                   "count argument is out of its range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    tolvm_fit_options options;
    tolvm_fit_options_init(&options);
    options.order = c.order;
    tolvm_fit_result result{};
    result.size = sizeof result;
    result.points = -9;
    double coefficients[3] = {-1, -1, -1}, fitted[2] = {-1, -1}, residuals[2] = {-1, -1};
    ASSERT_EQ(tolvm_fit(x, y, 2, &options, &result, coefficients, fitted, residuals), TOLVM_ERROR_REFUSED);
    EXPECT_STREQ(tolvm_last_error_message(), c.message);
    EXPECT_EQ(tolvm_last_error_status(), kStatusInvalidCount);
    EXPECT_EQ(result.points, -9);
    for (double value : coefficients) EXPECT_TRUE(sameBits(-1.0, value));
    EXPECT_TRUE(sameBits(-1.0, fitted[0]));
    EXPECT_TRUE(sameBits(-1.0, residuals[1]));
  }
}

// An order that the points allow but whose covariance memory cannot hold (23171^2 doubles, 4.0 GiB,
// under a cap of 4 GiB) is refused as storage that cannot be had, saying what it was for, before the
// core is called; without the C++ layer's room the core's own scratch is refused first.
TEST(FitInterface, ACovarianceThatCannotBeHadIsSaidAsSuch) {
  tolvuxu::test::AddressSpaceCap cap;
  if (!cap.active()) GTEST_SKIP() << "no address-space cap here to refuse 4 GiB";
  std::vector<double> x(23171);
  std::iota(x.begin(), x.end(), 0.0);
  tolvuxu::measure::FitOptions options;
  options.order = 23170;
  try {
    (void)tolvuxu::measure::fit(x, x, options);
    ADD_FAILURE() << "nothing thrown";
  } catch (const tolvuxu::measure::Error& error) {
    EXPECT_EQ(error.code(), TOLVM_ERROR_OUT_OF_MEMORY);
    EXPECT_STREQ(error.what(),
                 "tolvuxu::measure::fit cannot allocate 536895241 doubles (4.0 GiB) for the covariance of 23171 coefficients");
  }
  tolvm_fit_options cOptions;
  tolvm_fit_options_init(&cOptions);
  cOptions.order = 23170;
  tolvm_fit_result result{};
  result.size = sizeof result;
  std::vector<double> coefficients(23171);
  const tolvm_error code = tolvm_fit(x.data(), x.data(), 23171, &cOptions, &result, coefficients.data(), nullptr, nullptr);
  // Through the C interface the core asks first, for its scratch of the same size, and refuses.
  EXPECT_EQ(code, TOLVM_ERROR_REFUSED);
  EXPECT_EQ(tolvm_last_error_status(), kStatusOutOfMemory) << tolvm_last_error_message();
}

}  // namespace
