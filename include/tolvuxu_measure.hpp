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

enum class Window : int32_t {
  kNone = TOLVM_WINDOW_NONE,
  kHanning = TOLVM_WINDOW_HANNING,
  kBlackmanHarris = TOLVM_WINDOW_BLACKMAN_HARRIS,  // the minimum four-term Blackman-Harris window
  kBlackmanHarris7 = TOLVM_WINDOW_BLACKMAN_HARRIS_7,  // the seven-term one, the sine-wave test's
};

// The frequency of bin `bin`, or of a position between bins, of a transform of n samples at `rate`.
inline double binFrequency(double bin, int64_t n, double rate) { return tolvm_bin_frequency(bin, n, rate); }

struct SpectrumOptions {
  Window window = Window::kNone;
  int32_t peaks = 5;               // how many of the strongest peaks above DC
  bool interpolate = true;         // each peak at its position between bins
  bool everyBin = false;           // every bin from 0 to n/2 in place of the peaks
  std::optional<double> sampleRate;
  bool fullScale = false;          // dB re full scale (a full-scale sine is 0 dBFS), else re 1 unit^2
};

struct Peak {
  int64_t bin;
  double position;   // between bins, or the bin itself
  double frequency;  // NaN without a sample rate
  double power;      // one-sided power
  double decibels;   // re the spectrum's reference power
};

struct Spectrum {
  int64_t samples;
  double dcPower;
  double referencePower;  // the power of 0 dB: 1, or 1/2 re full scale
  std::vector<Peak> peaks;
};

// The one-sided power spectrum of the samples and its strongest peaks, or every bin.
inline Spectrum findPeaks(ArrayView<const double> samples, const SpectrumOptions& options) {
  tolvm_spectrum_options given;
  tolvm_spectrum_options_init(&given);
  given.window = static_cast<int32_t>(options.window);
  given.peaks = options.peaks;
  given.interpolate = options.interpolate ? 1 : 0;
  given.every_bin = options.everyBin ? 1 : 0;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.full_scale = options.fullScale ? 1 : 0;
  tolvm_spectrum_result result;
  result.size = sizeof result;
  // Room for every peak there can be: every bin, or the peaks asked for, of which there are no more
  // than bins.
  const size_t bins = samples.size() / 2 + 1;
  const size_t asked = static_cast<size_t>(options.peaks < 0 ? 0 : options.peaks);
  std::vector<tolvm_peak> peaks(options.everyBin || asked > bins ? bins : asked);
  detail::check(tolvm_find_peaks(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, peaks.data(),
                                 static_cast<int64_t>(peaks.size())));
  Spectrum spectrum{result.samples, result.dc_power, result.reference_power, {}};
  const size_t found = static_cast<size_t>(result.peak_count) < peaks.size() ? static_cast<size_t>(result.peak_count) : peaks.size();
  spectrum.peaks.reserve(found);
  for (size_t i = 0; i < found; ++i) {
    const tolvm_peak& peak = peaks[i];
    spectrum.peaks.push_back({peak.bin, peak.position, peak.frequency, peak.power, peak.decibels});
  }
  return spectrum;
}

struct SineOptions {
  Window window = Window::kBlackmanHarris7;  // kNone only for coherent sampling
  int32_t harmonics = 5;                     // harmonics 2 to harmonics + 1 make the distortion
  std::optional<double> sampleRate;
  bool fullScale = false;
  std::optional<double> fundamental;  // Hz with a sample rate, else bins; absent: the strongest lobe
  bool skipAliased = false;           // harmonics above the Nyquist frequency left out
  int32_t records = 1;                // equal records whose power spectra are averaged
};

struct Harmonic {
  int32_t order;
  double position;   // bins, folded into the first Nyquist zone
  double frequency;  // NaN without a sample rate
  double power;      // one-sided power summed over its lobe
  double dbc;        // dB re the fundamental
};

struct SineTest {
  int64_t samples;
  int64_t lobeBins;  // bins each side of a tone
  double fundamentalBin;
  double fundamentalFrequency;  // NaN without a sample rate
  double amplitude;
  double fundamentalDb;  // re the reference power
  double referencePower;
  double thdDb;
  double snrDb;
  double sinadDb;
  double enob;
  double sfdrDb;
  int64_t noiseBins;    // the bins no tone took
  double noiseFloorDb;  // their mean power re the reference power; NaN without noise bins
  std::vector<Harmonic> harmonics;
  int32_t warnings;         // tolvm_sine_warning bits
  std::string warningText;  // the warnings in words, "; " between them
  double sinadDbfs;         // re a full-scale sine, NaN without a full scale
  double snrDbfs;
  double enobFs;            // (sinadDbfs - 1.76) / 6.02
};

// The sine-wave test by the spectral method of IEEE Std 1241.
inline SineTest sineTest(ArrayView<const double> samples, const SineOptions& options) {
  tolvm_sine_options given;
  tolvm_sine_options_init(&given);
  given.window = static_cast<int32_t>(options.window);
  given.harmonics = options.harmonics;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.full_scale = options.fullScale ? 1 : 0;
  given.fundamental = options.fundamental ? *options.fundamental : NAN;
  given.skip_aliased = options.skipAliased ? 1 : 0;
  given.records = options.records;
  tolvm_sine_result result;
  result.size = sizeof result;
  std::vector<tolvm_harmonic> harmonics(static_cast<size_t>(options.harmonics < 0 ? 0 : options.harmonics));
  detail::check(tolvm_sine_test(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, harmonics.data(),
                                static_cast<int64_t>(harmonics.size())));
  SineTest test{result.samples, result.lobe_bins, result.fundamental_bin, result.fundamental_frequency,
                result.amplitude, result.fundamental_db, result.reference_power, result.thd_db,
                result.snr_db, result.sinad_db, result.enob, result.sfdr_db, result.noise_bins,
                result.noise_floor_db, {}, result.warnings, result.warning_text, result.sinad_dbfs,
                result.snr_dbfs, result.enob_fs};
  const size_t found =
      static_cast<size_t>(result.harmonic_count) < harmonics.size() ? static_cast<size_t>(result.harmonic_count) : harmonics.size();
  test.harmonics.reserve(found);
  for (size_t i = 0; i < found; ++i) {
    const tolvm_harmonic& harmonic = harmonics[i];
    test.harmonics.push_back({harmonic.order, harmonic.position, harmonic.frequency, harmonic.power, harmonic.dbc});
  }
  return test;
}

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
