// tolvuxu measure for C++: the measurement library's functions in the namespace tolvuxu::measure,
// over the C interface of tolvuxu_measure.h. Header-only, C++17, in the manner of tolvuxu.hpp: ranges
// in (tolvuxu::ArrayView), values out (structs with named fields, std::vector for arrays, std::string
// for texts), and a refused call thrown as tolvuxu::measure::Error, which carries the library's error
// code, its message and, for a refusal by the core, the core's status. Nothing here computes: every
// figure is the C call's.
#ifndef TOLVUXU_MEASURE_HPP
#define TOLVUXU_MEASURE_HPP

#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure {

// A call of the measurement library that failed: what tolvm_last_error_* said of it.
class Error : public std::runtime_error {
 public:
  Error(tolvm_error code, const std::string& message, int32_t status)
      : std::runtime_error(message), code_(code), status_(status) {}

  tolvm_error code() const noexcept { return code_; }
  const char* codeName() const noexcept { return tolvm_error_name(code_); }
  // The core's status when the core refused the call (code TOLVM_ERROR_REFUSED), 0 otherwise.
  int32_t status() const noexcept { return status_; }

 private:
  tolvm_error code_;
  int32_t status_;
};

namespace detail {

// Throws the calling thread's last error when `code` is not TOLVM_OK.
inline void check(tolvm_error code) {
  if (code != TOLVM_OK) throw Error(code, tolvm_last_error_message(), tolvm_last_error_status());
}

inline std::optional<double> rateOrNone(double rate) { return isnan(rate) ? std::nullopt : std::optional<double>(rate); }
inline double rateOrNan(const std::optional<double>& rate) { return rate ? *rate : NAN; }

}  // namespace detail

// "kStatusInvalidCount (-50008): a count argument is out of its range".
inline std::string describeStatus(int32_t status) {
  std::string text(tolvm_describe_status(status, nullptr, 0), '\0');
  tolvm_describe_status(status, text.data(), text.size() + 1);
  return text;
}

// ---- Captures -----------------------------------------------------------------------------------

// ---- Statistics ---------------------------------------------------------------------------------

struct StatisticsOptions {
  int32_t bins = 100;                // histogram bins for the state levels
  std::optional<double> threshold;   // the duty cycle's; absent: the midpoint low + amplitude / 2
};

struct Statistics {
  int64_t samples;
  double mean;
  double deviation;  // population standard deviation
  double dc;         // DC level through the Hanning window
  double ac;         // AC (RMS) level through the Hanning window
  int32_t bins;
  double low;        // state levels from the histogram
  double high;
  double amplitude;
  double threshold;  // the one given, or the midpoint
  double dutyCycle;  // the fraction of samples not below the threshold
};

inline Statistics statistics(ArrayView<const double> samples, const StatisticsOptions& options = {}) {
  tolvm_statistics_options given;
  tolvm_statistics_options_init(&given);
  given.bins = options.bins;
  given.has_threshold = options.threshold.has_value() ? 1 : 0;
  if (options.threshold) given.threshold = *options.threshold;
  tolvm_statistics_result result{};
  result.size = sizeof result;
  detail::check(tolvm_statistics(samples.data(), static_cast<int64_t>(samples.size()), &given, &result));
  return Statistics{result.samples, result.mean, result.deviation, result.dc,        result.ac,        result.bins,
                    result.low,     result.high, result.amplitude, result.threshold, result.duty_cycle};
}

// ---- Spectra: peaks and the sine-wave test -------------------------------------------------------

// ---- Fits and their residuals -------------------------------------------------------------------

struct FitOptions {
  std::optional<int32_t> order;  // a polynomial of this degree; absent: the straight line
  bool points = false;           // every point's fitted value and residual
};

struct Fit {
  int64_t points;
  std::optional<int32_t> order;      // absent for the line
  double slope;                      // the line's; NaN for a polynomial
  double intercept;                  // the line's; NaN for a polynomial
  std::vector<double> coefficients;  // a polynomial's, lowest power first; empty for the line
  double residualRms;                // sqrt(sum r^2 / n), r = y - f(x)
  double largestResidual;            // max |r|, the first of equal ones; NaN residuals passed over
  double largestResidualX;
  double rSquared;                   // 1 - sum r^2 / sum (y - mean y)^2
  std::vector<double> fitted;        // with FitOptions::points: every point's f(x)
  std::vector<double> residuals;     // and its r
};

inline Fit fit(ArrayView<const double> x, ArrayView<const double> y, const FitOptions& options = {}) {
  if (x.size() != y.size()) {
    throw std::invalid_argument("tolvuxu::measure::fit takes as many y values as x values, not " +
                                std::to_string(y.size()) + " y values for " + std::to_string(x.size()) + " x values");
  }
  tolvm_fit_options given;
  tolvm_fit_options_init(&given);
  if (options.order) given.order = *options.order;
  Fit outcome{};
  // The core takes no more coefficients than points: a larger order is refused before any is
  // written, and needs no room of its own size.
  if (options.order && *options.order >= 0) {
    const int64_t terms = int64_t{*options.order} + 1;
    const int64_t count = static_cast<int64_t>(x.size());
    outcome.coefficients.resize(static_cast<size_t>(terms < count ? terms : (count > 0 ? count : 1)));
  }
  if (options.points) {
    outcome.fitted.resize(x.size());
    outcome.residuals.resize(x.size());
  }
  tolvm_fit_result result{};
  result.size = sizeof result;
  detail::check(tolvm_fit(x.data(), y.data(), static_cast<int64_t>(x.size()), &given, &result,
                          outcome.coefficients.empty() ? nullptr : outcome.coefficients.data(),
                          options.points ? outcome.fitted.data() : nullptr, options.points ? outcome.residuals.data() : nullptr));
  outcome.points = result.points;
  if (result.order >= 0) outcome.order = result.order;
  outcome.slope = result.slope;
  outcome.intercept = result.intercept;
  outcome.residualRms = result.residual_rms;
  outcome.largestResidual = result.largest_residual;
  outcome.largestResidualX = result.largest_residual_x;
  outcome.rSquared = result.r_squared;
  return outcome;
}

// ---- The validation record ----------------------------------------------------------------------

}  // namespace tolvuxu::measure

#endif  // TOLVUXU_MEASURE_HPP
