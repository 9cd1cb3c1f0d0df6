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

enum class Window : int32_t {
  kNone = TOLVM_WINDOW_NONE,
  kHanning = TOLVM_WINDOW_HANNING,
  kBlackmanHarris = TOLVM_WINDOW_BLACKMAN_HARRIS,  // the minimum four-term Blackman-Harris window
};

// The frequency of bin `bin`, or of a position between bins, of a transform of n samples at `rate`.
inline double binFrequency(double bin, int64_t n, double rate) { return tolvm_bin_frequency(bin, n, rate); }

struct SpectrumOptions {
  Window window = Window::kNone;   // none or Hanning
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
  Window window = Window::kBlackmanHarris;  // kNone only for coherent sampling
  int32_t harmonics = 5;                    // harmonics 2 to harmonics + 1 make the distortion
  std::optional<double> sampleRate;
  bool fullScale = false;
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
  std::vector<Harmonic> harmonics;
};

// The sine-wave test by the spectral method of IEEE Std 1241.
inline SineTest sineTest(ArrayView<const double> samples, const SineOptions& options) {
  tolvm_sine_options given;
  tolvm_sine_options_init(&given);
  given.window = static_cast<int32_t>(options.window);
  given.harmonics = options.harmonics;
  given.sample_rate = detail::rateOrNan(options.sampleRate);
  given.full_scale = options.fullScale ? 1 : 0;
  tolvm_sine_result result;
  result.size = sizeof result;
  std::vector<tolvm_harmonic> harmonics(static_cast<size_t>(options.harmonics < 0 ? 0 : options.harmonics));
  detail::check(tolvm_sine_test(samples.data(), static_cast<int64_t>(samples.size()), &given, &result, harmonics.data(),
                                static_cast<int64_t>(harmonics.size())));
  SineTest test{result.samples, result.lobe_bins, result.fundamental_bin, result.fundamental_frequency,
                result.amplitude, result.fundamental_db, result.reference_power, result.thd_db,
                result.snr_db, result.sinad_db, result.enob, result.sfdr_db, {}};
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

// ---- The validation record ----------------------------------------------------------------------

}  // namespace tolvuxu::measure

#endif  // TOLVUXU_MEASURE_HPP
