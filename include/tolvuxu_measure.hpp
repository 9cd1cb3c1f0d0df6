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

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure {

// A call of the measurement library that failed: what tolvm_last_error_* said of it.
class Error : public std::runtime_error {
 public:
  Error(tolvm_error code, const std::string& message, int32_t status, int64_t sample = -1)
      : std::runtime_error(message), code_(code), status_(status), sample_(sample) {}

  tolvm_error code() const noexcept { return code_; }
  const char* codeName() const noexcept { return tolvm_error_name(code_); }
  // The core's status when the core refused the call (code TOLVM_ERROR_REFUSED), 0 otherwise.
  int32_t status() const noexcept { return status_; }
  // The index of the sample the failure names (a NaN or an infinity refused); -1 for any other.
  int64_t sample() const noexcept { return sample_; }

 private:
  tolvm_error code_;
  int32_t status_;
  int64_t sample_;
};

namespace detail {

// Throws the calling thread's last error when `code` is not TOLVM_OK.
inline void check(tolvm_error code) {
  if (code != TOLVM_OK) throw Error(code, tolvm_last_error_message(), tolvm_last_error_status(), tolvm_last_error_sample());
}

// `values` made `count` elements long; storage that cannot be had is TOLVM_ERROR_OUT_OF_MEMORY, saying
// what it was for, rather than std::bad_alloc.
inline void sizedFor(std::vector<double>& values, uint64_t count, const char* function, const std::string& purpose) {
  bool had = count <= values.max_size();
  if (had) {
    try {
      values.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      had = false;
    }
  }
  if (!had) {
    throw Error(TOLVM_ERROR_OUT_OF_MEMORY,
                std::string(function) + " " + tolvuxu::detail::unallocated(count, "doubles", sizeof(double), purpose), 0);
  }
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

// A number as the captures read it: "-1.5", "0x1.8p+0", "inf"; throws Error (BAD_INPUT) otherwise.
inline double parseNumber(std::string_view text) {
  double value = 0.0;
  detail::check(tolvm_parse_number(text.data(), text.size(), &value));
  return value;
}

// ---- Samples that are NaN or infinite -----------------------------------------------------------

// What a measurement does with a record that holds a NaN or an infinity (tolvm_nan_policy): refuse it
// naming the first such sample (the default), let it through to the core's defined results, or drop
// such samples where no figure depends on their positions.
enum class NanPolicy : int32_t {
  kRaise = TOLVM_NAN_RAISE,
  kPropagate = TOLVM_NAN_PROPAGATE,
  kOmit = TOLVM_NAN_OMIT,
};

// The index of the first sample that is a NaN or an infinity; absent when every one is finite.
inline std::optional<int64_t> firstNonFinite(ArrayView<const double> samples) {
  const int64_t first = tolvm_first_non_finite(samples.data(), static_cast<int64_t>(samples.size()));
  return first < 0 ? std::nullopt : std::optional<int64_t>(first);
}

// The samples a figure of the caller's own call of the core is formed over under `policy`; with
// `positional` (a transform, a window), omit is refused, `measurement` naming the figure.
inline std::vector<double> applyNanPolicy(ArrayView<const double> samples, NanPolicy policy, bool positional = false,
                                          const std::string& measurement = {}) {
  std::vector<double> kept(samples.size());
  int64_t count = 0;
  detail::check(tolvm_apply_nan_policy(samples.data(), static_cast<int64_t>(samples.size()),
                                       static_cast<int32_t>(policy), positional ? 1 : 0, measurement.c_str(),
                                       kept.data(), &count));
  kept.resize(static_cast<size_t>(count));
  return kept;
}

// The rule alone, for a figure that depends on the samples' positions (a transform, a window), whose
// samples under a policy it takes are the caller's own: nothing is copied.
inline void checkNanPolicy(ArrayView<const double> samples, NanPolicy policy, const std::string& measurement) {
  detail::check(tolvm_apply_nan_policy(samples.data(), static_cast<int64_t>(samples.size()),
                                       static_cast<int32_t>(policy), 1, measurement.c_str(), nullptr, nullptr));
}

// ---- Captures -----------------------------------------------------------------------------------

enum class CaptureKind : int32_t {
  kAuto = TOLVM_CAPTURE_AUTO,  // a WAV or .npy file by its first bytes, anything else text
  kText = TOLVM_CAPTURE_TEXT,
  kWav = TOLVM_CAPTURE_WAV,
  kRaw = TOLVM_CAPTURE_RAW,
  kNpy = TOLVM_CAPTURE_NPY,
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
  bool allowTruncated = false;    // a WAV file cut short: read the frames it holds, not refuse it
  bool decimalComma = false;      // text: "1,5" is 1.5; the delimiter is then never ','
};

// One series of a capture, as tolvm_capture_info describes it.
struct Series {
  std::vector<double> samples;
  std::string source;             // the path, or "<stdin>"
  std::string name;               // the column's name in the header line, "" when it has none
  int64_t lastLine = 0;           // the line of the last number; 0 for binary input
  int64_t firstNonFiniteLine = 0; // the line of the first NaN or infinity; 0: none, or binary input
  bool fullScale = false;         // samples scaled so that full scale is 1.0
  std::optional<double> sampleRate;
  CaptureKind kind = CaptureKind::kText;
  int64_t headerLine = 0;         // the header line passed over; 0 when there is none
  std::string header;             // its names joined by ","
  bool truncated = false;         // a WAV file shorter than its header declares, read as asked
  std::optional<int64_t> declaredCount;  // the frames a WAV file's header declares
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
  given.allow_truncated = options.allowTruncated ? 1 : 0;
  given.decimal_comma = options.decimalComma ? 1 : 0;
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
    one.firstNonFiniteLine = info.first_non_finite_line;
    one.fullScale = info.full_scale != 0;
    one.sampleRate = detail::rateOrNone(info.sample_rate);
    one.kind = static_cast<CaptureKind>(info.kind);
    one.headerLine = info.header_line;
    one.header = info.header;
    one.truncated = info.truncated != 0;
    if (info.declared_count >= 0) one.declaredCount = info.declared_count;
  }
  return series;
}

// Whether `path` is a regular file that starts as a WAV file does.
inline bool isWavFile(const std::string& path) { return tolvm_capture_is_wav(path.c_str()) != 0; }
// The kind that kAuto reads `path` as: kWav, kNpy or kText.
inline CaptureKind captureKindOf(const std::string& path) { return static_cast<CaptureKind>(tolvm_capture_kind_of(path.c_str())); }
// Whether this build reads WAV files.
inline bool readsWav() { return tolvm_capture_reads_wav() != 0; }

// ---- Statistics ---------------------------------------------------------------------------------

struct StatisticsOptions {
  int32_t bins = 100;                // histogram bins for the state levels
  std::optional<double> threshold;   // the duty cycle's; absent: the midpoint low + (high / 2 - low / 2)
  NanPolicy nanPolicy = NanPolicy::kRaise;  // omit: the figures over the finite samples, DC and AC NaN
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
  // The type A evaluation of the mean; no value for one sample.
  double sampleDeviation;    // s, divisor n - 1
  double meanUncertainty;    // u = s / sqrt(n)
  int64_t degreesOfFreedom;  // n - 1
  // Why a figure has no value (it is NaN), by its tolvm_statistics_figure; empty where it has one. A
  // record without spread has no state levels, and then no duty cycle without a threshold given.
  std::array<std::string, TOLVM_STATISTICS_FIGURES> unavailable;

  bool has(tolvm_statistics_figure figure) const { return unavailable[figure].empty(); }
};

inline Statistics statistics(ArrayView<const double> samples, const StatisticsOptions& options = {}) {
  tolvm_statistics_options given;
  tolvm_statistics_options_init(&given);
  given.bins = options.bins;
  given.has_threshold = options.threshold.has_value() ? 1 : 0;
  if (options.threshold) given.threshold = *options.threshold;
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  tolvm_statistics_result result{};
  result.size = sizeof result;
  detail::check(tolvm_statistics(samples.data(), static_cast<int64_t>(samples.size()), &given, &result));
  Statistics figures{result.samples, result.mean, result.deviation, result.dc,        result.ac,        result.bins,
                     result.low,     result.high, result.amplitude, result.threshold, result.duty_cycle,
                     result.sample_deviation, result.mean_uncertainty, result.degrees_of_freedom, {}};
  for (size_t figure = 0; figure < figures.unavailable.size(); ++figure) {
    if ((result.unavailable & (1u << figure)) != 0) figures.unavailable[figure] = result.unavailable_text[figure];
  }
  return figures;
}

// ---- Spectra: peaks and the sine-wave test -------------------------------------------------------

enum class Window : int32_t {
  kNone = TOLVM_WINDOW_NONE,
  kHanning = TOLVM_WINDOW_HANNING,
  kBlackmanHarris = TOLVM_WINDOW_BLACKMAN_HARRIS,  // the minimum four-term Blackman-Harris window
  kBlackmanHarris7 = TOLVM_WINDOW_BLACKMAN_HARRIS_7,  // the seven-term one, the sine-wave test's
};

// What a spectral measurement does with a count of samples that is not a power of two.
enum class Length : int32_t {
  kExact = TOLVM_LENGTH_EXACT,      // refused, naming the two choices
  kPrefix = TOLVM_LENGTH_PREFIX,    // the largest power-of-two prefix
  kZeroPad = TOLVM_LENGTH_ZERO_PAD,  // padded with zeros to the next power of two (spectra only)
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
  double fullScaleAmplitude = 1.0;  // with fullScale: a sine of this amplitude is 0 dBFS
  Length length = Length::kExact;   // for a count that is not a power of two
  NanPolicy nanPolicy = NanPolicy::kRaise;  // raise or propagate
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
  double referencePower;  // the power of 0 dB: 1, or re full scale X^2 / 2 (1/2 for X = 1)
  std::vector<Peak> peaks;
};

namespace detail {

// The C options of findPeaks and findTones alike.
inline tolvm_spectrum_options spectrumOptions(const SpectrumOptions& options) {
  tolvm_spectrum_options given;
  tolvm_spectrum_options_init(&given);
  given.window = static_cast<int32_t>(options.window);
  given.peaks = options.peaks;
  given.interpolate = options.interpolate ? 1 : 0;
  given.every_bin = options.everyBin ? 1 : 0;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.full_scale = options.fullScale ? 1 : 0;
  given.full_scale_amplitude = options.fullScaleAmplitude;
  given.length = static_cast<int32_t>(options.length);
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  return given;
}

}  // namespace detail

// The one-sided power spectrum of the samples and its strongest peaks, or every bin.
inline Spectrum findPeaks(ArrayView<const double> samples, const SpectrumOptions& options) {
  const tolvm_spectrum_options given = detail::spectrumOptions(options);
  tolvm_spectrum_result result;
  result.size = sizeof result;
  // Room for every peak there can be: every bin, or the peaks asked for, of which there are no more
  // than bins.
  const size_t bins = samples.size() / 2 + 1;
  const size_t asked = static_cast<size_t>(options.peaks < 0 ? 0 : options.peaks);
  std::vector<tolvm_peak> peaks(options.everyBin || asked > bins ? bins : asked);
  detail::check(tolvm_find_peaks(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, peaks.data(),
                                 static_cast<int64_t>(peaks.size())));
  // Every bin of a padded transform: more than the samples' own, measured again into room for them.
  if (options.everyBin && static_cast<size_t>(result.peak_count) > peaks.size()) {
    peaks.resize(static_cast<size_t>(result.peak_count));
    detail::check(tolvm_find_peaks(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, peaks.data(),
                                   static_cast<int64_t>(peaks.size())));
  }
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
  double fullScaleAmplitude = 1.0;    // with fullScale: a sine of this amplitude is 0 dBFS
  Length length = Length::kExact;     // kPrefix for records that are not a power of two long
  NanPolicy nanPolicy = NanPolicy::kRaise;  // raise only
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
  given.full_scale_amplitude = options.fullScaleAmplitude;
  given.length = static_cast<int32_t>(options.length);
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  tolvm_sine_result result;
  result.size = sizeof result;
  // Room for every harmonic there can be: the library refuses more than TOLVM_MOST_HARMONICS.
  const int32_t room = options.harmonics < 0 ? 0 : options.harmonics < TOLVM_MOST_HARMONICS ? options.harmonics : TOLVM_MOST_HARMONICS;
  std::vector<tolvm_harmonic> harmonics(static_cast<size_t>(room));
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

// ---- Spectra: tones, their powers corrected for the window ------------------------------------

struct Tone {
  int64_t bin;
  double position;   // between bins
  double frequency;  // NaN without a sample rate
  double binPower;   // the bin's one-sided power, as Peak::power
  double power;      // the tone's, A^2 / 2, corrected for the window's gain and scalloping
  double decibels;   // the tone's power re the spectrum's reference power
};

struct Tones {
  int64_t samples;
  double dcPower;
  double referencePower;  // the power of 0 dB: 1, or re full scale X^2 / 2 (1/2 for X = 1)
  std::vector<Tone> tones;
};

// The strongest peaks of the one-sided power spectrum read as tones: a full-scale sine is 0 dBFS
// through any window, on a bin or between bins. options.everyBin and !options.interpolate are refused.
inline Tones findTones(ArrayView<const double> samples, const SpectrumOptions& options) {
  const tolvm_spectrum_options given = detail::spectrumOptions(options);
  tolvm_spectrum_result result;
  result.size = sizeof result;
  const size_t bins = samples.size() / 2 + 1;
  const size_t asked = static_cast<size_t>(options.peaks < 0 ? 0 : options.peaks);
  std::vector<tolvm_tone> tones(asked > bins ? bins : asked);
  detail::check(tolvm_find_tones(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, tones.data(),
                                 static_cast<int64_t>(tones.size())));
  Tones found{result.samples, result.dc_power, result.reference_power, {}};
  const size_t count = static_cast<size_t>(result.peak_count) < tones.size() ? static_cast<size_t>(result.peak_count) : tones.size();
  found.tones.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const tolvm_tone& tone = tones[i];
    found.tones.push_back({tone.bin, tone.position, tone.frequency, tone.bin_power, tone.power, tone.decibels});
  }
  return found;
}

// ---- Fits and their residuals -------------------------------------------------------------------

struct FitOptions {
  std::optional<int32_t> order;  // a polynomial of this degree; absent: the straight line
  bool points = false;           // every point's fitted value and residual
  bool scaled = false;           // a polynomial fitted with x mapped onto [-1, 1]
  NanPolicy nanPolicy = NanPolicy::kRaise;  // omit: the points whose x and y are finite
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
  double rSquared;                   // 1 - sum r^2 / sum (y - mean y)^2; NaN where y has no variance
  std::string rSquaredUnavailable;   // why R^2 has no value; empty where it has one
  std::string uncertaintyUnavailable;  // why s and the uncertainties have no value; empty where they have
  std::vector<double> fitted;        // with FitOptions::points: every point's f(x)
  std::vector<double> residuals;     // and its r
  // The type A uncertainty of the coefficients: covariance s^2 (X^T X)^-1, s^2 = sum r^2 / (n - p).
  int64_t degreesOfFreedom;          // n - p, p = order + 1 (the line: 2)
  double residualStandardError;      // s; NaN with no degrees of freedom
  double slopeUncertainty;           // the line's; NaN for a polynomial
  double interceptUncertainty;
  std::vector<double> uncertainties; // of the coefficients (the line: intercept, slope)
  std::vector<double> covariance;    // p x p, row-major, in the same order
  double conditionNumber;            // of the fitted basis's triangular factor with unit columns
  bool scaled;                       // fitted in t = (2x - (max + min)) / (max - min)
  double scaledLow;                  // the x mapped onto -1 and 1; NaN when not scaled
  double scaledHigh;
  std::vector<double> scaledCoefficients;  // of powers of t, when scaled
  std::string warning;               // the fit's warnings in a sentence; empty for none
};

inline Fit fit(ArrayView<const double> x, ArrayView<const double> y, const FitOptions& options = {}) {
  if (x.size() != y.size()) {
    throw std::invalid_argument("tolvuxu::measure::fit takes as many y values as x values, not " +
                                std::to_string(y.size()) + " y values for " + std::to_string(x.size()) + " x values");
  }
  tolvm_fit_options given;
  tolvm_fit_options_init(&given);
  if (options.order) given.order = *options.order;
  given.scaled = options.scaled ? 1 : 0;
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  Fit outcome{};
  // The core takes no more coefficients than points: a larger order is refused before any is
  // written, and needs no room of its own size. The line always has its two.
  const int64_t count = static_cast<int64_t>(x.size());
  const bool polynomial = options.order && *options.order >= 0;
  const int64_t terms = polynomial ? int64_t{*options.order} + 1 : 2;
  const size_t room = static_cast<size_t>(!polynomial || terms < count ? terms : (count > 0 ? count : 1));
  constexpr const char* kFunction = "tolvuxu::measure::fit";
  const std::string these = std::to_string(room) + " coefficients";
  if (options.order && *options.order >= 0) detail::sizedFor(outcome.coefficients, room, kFunction, "the " + these);
  detail::sizedFor(outcome.uncertainties, room, kFunction, "the uncertainties of " + these);
  detail::sizedFor(outcome.covariance, uint64_t{room} * room, kFunction, "the covariance of " + these);
  if (options.scaled) detail::sizedFor(outcome.scaledCoefficients, room, kFunction, "the scaled " + these);
  if (options.points) {
    detail::sizedFor(outcome.fitted, x.size(), kFunction, "the fitted values");
    detail::sizedFor(outcome.residuals, x.size(), kFunction, "the residuals");
  }
  tolvm_fit_arrays arrays{};
  arrays.size = sizeof arrays;
  arrays.coefficients = outcome.coefficients.empty() ? nullptr : outcome.coefficients.data();
  arrays.fitted = options.points ? outcome.fitted.data() : nullptr;
  arrays.residuals = options.points ? outcome.residuals.data() : nullptr;
  arrays.uncertainties = outcome.uncertainties.data();
  arrays.covariance = outcome.covariance.data();
  arrays.scaled_coefficients = options.scaled ? outcome.scaledCoefficients.data() : nullptr;
  tolvm_fit_result result{};
  result.size = sizeof result;
  detail::check(tolvm_fit_into(x.data(), y.data(), count, &given, &result, &arrays));
  outcome.points = result.points;
  if (result.order >= 0) outcome.order = result.order;
  outcome.slope = result.slope;
  outcome.intercept = result.intercept;
  outcome.residualRms = result.residual_rms;
  outcome.largestResidual = result.largest_residual;
  outcome.largestResidualX = result.largest_residual_x;
  outcome.rSquared = result.r_squared;
  outcome.rSquaredUnavailable = result.r_squared_unavailable;
  outcome.uncertaintyUnavailable = result.uncertainty_unavailable;
  outcome.degreesOfFreedom = result.degrees_of_freedom;
  outcome.residualStandardError = result.residual_standard_error;
  outcome.slopeUncertainty = result.slope_uncertainty;
  outcome.interceptUncertainty = result.intercept_uncertainty;
  outcome.conditionNumber = result.condition_number;
  outcome.scaled = result.scaled != 0;
  outcome.scaledLow = result.scaled_low;
  outcome.scaledHigh = result.scaled_high;
  outcome.warning = tolvm_fit_warning_text(&result);
  return outcome;
}

// ---- Sine fit: the time-domain fit of IEEE Std 1057 and 1241 ------------------------------------

struct SineFitOptions {
  // The sine's frequency for the three-parameter fit: in Hz with a sample rate, else in cycles a
  // sample. Absent: the four-parameter fit, which estimates it.
  std::optional<double> frequency;
  std::optional<double> sampleRate;
  bool fullScale = false;                // samples scaled so that full scale is 1.0, a range of 2
  std::optional<double> fullScaleRange;  // the converter's range, peak to peak, in place of fullScale's
  int32_t maxIterations = 50;
  double tolerance = 1e-10;              // converged when a step moves f by at most tolerance * f
  bool residuals = false;                // every sample's residual
  NanPolicy nanPolicy = NanPolicy::kRaise;  // raise only
  double fullScaleAmplitude = 1.0;      // with fullScale: a sine of this amplitude is full scale, the range 2X
};

// y[n] = a cos(2 pi f n) + b sin(2 pi f n) + offset = amplitude cos(2 pi f n + phase) + offset.
struct SineFit {
  int64_t samples;
  bool fourParameter;  // the frequency was estimated
  int32_t iterations;  // the four-parameter fit's frequency steps
  double frequency;    // cycles a sample
  double frequencyHz;  // NaN without a sample rate
  double a;
  double b;
  double offset;
  double amplitude;
  double phase;  // radians
  double residualRms;
  double enob;             // log2(2 amplitude / (residualRms sqrt 12))
  double enobFullScale;    // log2(full-scale range / (residualRms sqrt 12)); NaN when unknown
  std::vector<double> residuals;  // with SineFitOptions::residuals: y - the fitted sine
};

// The least-squares sine through the samples, three-parameter at a known frequency or four-parameter.
inline SineFit sineFit(ArrayView<const double> samples, const SineFitOptions& options = {}) {
  tolvm_sine_fit_options given;
  tolvm_sine_fit_options_init(&given);
  given.frequency = options.frequency ? *options.frequency : NAN;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.full_scale = options.fullScale ? 1 : 0;
  given.full_scale_range = options.fullScaleRange ? *options.fullScaleRange : NAN;
  given.full_scale_amplitude = options.fullScaleAmplitude;
  given.max_iterations = options.maxIterations;
  given.tolerance = options.tolerance;
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  SineFit outcome{};
  if (options.residuals) outcome.residuals.resize(samples.size());
  tolvm_sine_fit_result result{};
  result.size = sizeof result;
  detail::check(tolvm_sine_fit(samples.data(), static_cast<int64_t>(samples.size()), &given, &result,
                               options.residuals ? outcome.residuals.data() : nullptr));
  outcome.samples = result.samples;
  outcome.fourParameter = result.four_parameter != 0;
  outcome.iterations = result.iterations;
  outcome.frequency = result.frequency;
  outcome.frequencyHz = result.frequency_hz;
  outcome.a = result.a;
  outcome.b = result.b;
  outcome.offset = result.offset;
  outcome.amplitude = result.amplitude;
  outcome.phase = result.phase;
  outcome.residualRms = result.residual_rms;
  outcome.enob = result.enob;
  outcome.enobFullScale = result.enob_full_scale;
  return outcome;
}

// ---- Pulses -------------------------------------------------------------------------------------

struct PulseOptions {
  int32_t bins = 100;                   // histogram bins for the state levels
  std::optional<double> low, high;      // given state levels (both), in place of the histogram's
  double lowReference = 10.0;           // reference levels, percent of the amplitude above the low state
  double midReference = 50.0;
  double highReference = 90.0;
  double stateBand = 2.0;               // percent of the amplitude either side of each state level
  int64_t window = 0;                   // samples beyond each side for the aberrations; 0: to the neighbours
  std::optional<double> sampleRate;
  NanPolicy nanPolicy = NanPolicy::kRaise;  // raise only
};

// One transition, as tolvm_transition describes it; instants in samples.
struct Transition {
  int32_t polarity;  // 1 rising, -1 falling
  int64_t start;     // the last sample in the initial state's band
  int64_t end;       // the first sample in the final state's band
  double lowInstant;
  double midInstant;
  double highInstant;
  double duration;
  double durationSeconds;  // NaN without a sample rate
  double slewRate;         // a unit a sample
  double slewRateSeconds;
  double preshoot;         // percent of the amplitude
  double overshoot;
  double undershoot;
  double width;            // to the next transition's mid instant; NaN for the last
  double period;           // to the next like transition's; NaN when none
};

struct Pulses {
  int64_t samples;
  int32_t bins;  // 0 with given levels
  double low, high, amplitude;
  double lowReference, midReference, highReference;  // in the samples' unit
  double band;
  std::optional<double> sampleRate;
  int64_t risingCount, fallingCount;
  double riseTime, riseTimeSeconds, fallTime, fallTimeSeconds;
  double risingSlewRate, fallingSlewRate;
  double preshoot, overshoot, undershoot;
  int64_t positivePulses;
  double positiveWidth, positiveWidthSeconds;
  int64_t negativePulses;
  double negativeWidth, negativeWidthSeconds;
  int64_t periods;
  double period, periodSeconds, frequency, frequencyHz;
  std::vector<Transition> transitions;
};

// The transitions and pulses of a two-level waveform by IEEE Std 181.
inline Pulses pulses(ArrayView<const double> samples, const PulseOptions& options = {}) {
  tolvm_pulse_options given;
  tolvm_pulse_options_init(&given);
  given.bins = options.bins;
  given.has_levels = options.low.has_value() || options.high.has_value() ? 1 : 0;
  given.low = options.low ? *options.low : NAN;
  given.high = options.high ? *options.high : NAN;
  given.low_reference = options.lowReference;
  given.mid_reference = options.midReference;
  given.high_reference = options.highReference;
  given.state_band = options.stateBand;
  given.window = options.window;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.nan_policy = static_cast<int32_t>(options.nanPolicy);
  tolvm_pulse_result result;
  result.size = sizeof result;
  // The transitions are counted first, then read into room for all of them.
  detail::check(tolvm_pulses(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, nullptr, 0));
  std::vector<tolvm_transition> found(static_cast<size_t>(result.transition_count));
  detail::check(tolvm_pulses(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, found.data(),
                             static_cast<int64_t>(found.size())));
  Pulses out{result.samples, result.bins, result.low, result.high, result.amplitude, result.low_reference,
             result.mid_reference, result.high_reference, result.band, detail::rateOrNone(result.sample_rate),
             result.rising_count, result.falling_count, result.rise_time, result.rise_time_seconds,
             result.fall_time, result.fall_time_seconds, result.rising_slew_rate, result.falling_slew_rate,
             result.preshoot, result.overshoot, result.undershoot, result.positive_pulses, result.positive_width,
             result.positive_width_seconds, result.negative_pulses, result.negative_width,
             result.negative_width_seconds, result.periods, result.period, result.period_seconds,
             result.frequency, result.frequency_hz, {}};
  out.transitions.reserve(found.size());
  for (const tolvm_transition& t : found) {
    out.transitions.push_back({t.polarity, t.start, t.end, t.low_instant, t.mid_instant, t.high_instant, t.duration,
                               t.duration_seconds, t.slew_rate, t.slew_rate_seconds, t.preshoot, t.overshoot,
                               t.undershoot, t.width, t.period});
  }
  return out;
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
