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

// Where the record reads the NIST sets and what it names as its caller; an empty text takes the
// library's default (share/tolvuxu/nist beside its folder; "tolvuxu_measure" and its version).
struct ValidationOptions {
  std::string nistFolder;
  std::string caller;
};

// One line of the record's identification: "library", "library", "/usr/lib/libtolvuxu.so.18".
struct RecordItem {
  std::string key;
  std::string label;
  std::string value;
};

// One check, with the section it belongs to.
struct RecordCheck {
  std::string sectionKey;
  std::string sectionTitle;
  std::string name;
  bool passed = false;
  std::string detail;
};

// A validation record of the loaded core: a check that failed is part of it, passed() tells.
class Record {
 public:
  explicit Record(tolvm_record* handle) : handle_(handle) {}

  bool passed() const noexcept { return tolvm_record_passed(handle_.get()) != 0; }
  size_t checkCount() const noexcept { return tolvm_record_check_count(handle_.get()); }
  size_t failureCount() const noexcept { return tolvm_record_failure_count(handle_.get()); }

  std::vector<RecordItem> items() const {
    std::vector<RecordItem> items;
    const size_t count = tolvm_record_item_count(handle_.get());
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      tolvm_record_item item{};
      item.size = sizeof item;
      detail::check(tolvm_record_item_at(handle_.get(), i, &item));
      items.push_back({item.key, item.label, item.value});
    }
    return items;
  }

  std::vector<RecordCheck> checks() const {
    std::vector<RecordCheck> checks;
    const size_t count = checkCount();
    checks.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      tolvm_record_check check{};
      check.size = sizeof check;
      detail::check(tolvm_record_check_at(handle_.get(), i, &check));
      checks.push_back({check.section_key, check.section_title, check.name, check.passed != 0, check.detail});
    }
    return checks;
  }

  // The record for a laboratory's file, as one JSON object, and its last line.
  std::string text() const { return tolvm_record_text(handle_.get()); }
  std::string json() const { return tolvm_record_json(handle_.get()); }
  std::string summary() const { return tolvm_record_summary(handle_.get()); }

 private:
  struct Free {
    void operator()(tolvm_record* record) const noexcept { tolvm_record_free(record); }
  };
  std::unique_ptr<tolvm_record, Free> handle_;
};

// Checks the loaded core module and makes its record.
inline Record validate(const ValidationOptions& options = {}) {
  tolvm_validation_options given;
  tolvm_validation_options_init(&given);
  if (!options.nistFolder.empty()) given.nist_folder = options.nistFolder.c_str();
  if (!options.caller.empty()) given.caller = options.caller.c_str();
  tolvm_record* record = nullptr;
  detail::check(tolvm_validate(&given, &record));
  return Record(record);
}

}  // namespace tolvuxu::measure

#endif  // TOLVUXU_MEASURE_HPP
