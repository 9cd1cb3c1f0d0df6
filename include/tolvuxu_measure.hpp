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

// ---- Spectra: peaks and the sine-wave test -------------------------------------------------------

// ---- Fits and their residuals -------------------------------------------------------------------

// ---- The validation record ----------------------------------------------------------------------

}  // namespace tolvuxu::measure

#endif  // TOLVUXU_MEASURE_HPP
