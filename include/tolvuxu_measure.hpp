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

enum class CaptureKind : int32_t {
  kAuto = TOLVM_CAPTURE_AUTO,  // a WAV file by its first bytes, anything else text
  kText = TOLVM_CAPTURE_TEXT,
  kWav = TOLVM_CAPTURE_WAV,
  kRaw = TOLVM_CAPTURE_RAW,
};

// A column of a text capture: by its number from 1, or (number 0) by the name its header line gives.
struct Column {
  int32_t number = 0;
  std::string name;
};

struct CaptureOptions {
  CaptureKind kind = CaptureKind::kAuto;
  std::optional<char> delimiter;  // none: any run of white space and commas; else ',', ';', '\t' or ' '
  int64_t skipLines = 0;
  std::vector<Column> columns;    // none: every number, as one series
  std::string rawFormat;          // "s16le", ...: raw binary frames (with kind kRaw)
  int32_t channels = 1;           // samples a raw frame
  int32_t channel = 1;            // the channel read of a WAV file or raw frames, from 1
};

// One series of a capture, as tolvm_capture_info describes it.
struct Series {
  std::vector<double> samples;
  std::string source;             // the path, or "<stdin>"
  std::string name;               // the column's name in the header line, "" when it has none
  int64_t lastLine = 0;           // the line of the last number; 0 for binary input
  bool fullScale = false;         // samples scaled so that full scale is 1.0
  std::optional<double> sampleRate;
  CaptureKind kind = CaptureKind::kText;
};

// The series of the capture at `path` ("-": standard input): one, or one a chosen column.
inline std::vector<Series> readCapture(const std::string& path, const CaptureOptions& options = {}) {
  std::vector<tolvm_column> columns;
  columns.reserve(options.columns.size());
  for (const Column& column : options.columns) columns.push_back({column.number, column.name.c_str()});
  tolvm_capture_options given;
  tolvm_capture_options_init(&given);
  given.kind = static_cast<int32_t>(options.kind);
  given.delimiter = options.delimiter ? *options.delimiter : '\0';
  given.skip_lines = options.skipLines;
  given.columns = columns.empty() ? nullptr : columns.data();
  given.column_count = columns.size();
  given.raw_format = options.rawFormat.empty() ? nullptr : options.rawFormat.c_str();
  given.channels = options.channels;
  given.channel = options.channel;
  tolvm_capture* read = nullptr;
  detail::check(tolvm_capture_read(path.c_str(), &given, &read));
  const std::unique_ptr<tolvm_capture, void (*)(tolvm_capture*)> capture(read, tolvm_capture_free);
  std::vector<Series> series(tolvm_capture_series_count(read));
  for (size_t i = 0; i < series.size(); ++i) {
    tolvm_capture_info info;
    info.size = sizeof info;
    detail::check(tolvm_capture_info_of(read, i, &info));
    int64_t count = 0;
    const double* samples = tolvm_capture_samples(read, i, &count);
    Series& one = series[i];
    one.samples.assign(samples, samples + count);
    one.source = info.source;
    one.name = info.name;
    one.lastLine = info.last_line;
    one.fullScale = info.full_scale != 0;
    one.sampleRate = detail::rateOrNone(info.sample_rate);
    one.kind = static_cast<CaptureKind>(info.kind);
  }
  return series;
}

// Whether `path` is a regular file that starts as a WAV file does.
inline bool isWavFile(const std::string& path) { return tolvm_capture_is_wav(path.c_str()) != 0; }
// Whether this build reads WAV files.
inline bool readsWav() { return tolvm_capture_reads_wav() != 0; }

// ---- Statistics ---------------------------------------------------------------------------------

// ---- Spectra: peaks and the sine-wave test -------------------------------------------------------

// ---- Fits and their residuals -------------------------------------------------------------------

// ---- The validation record ----------------------------------------------------------------------

}  // namespace tolvuxu::measure

#endif  // TOLVUXU_MEASURE_HPP
