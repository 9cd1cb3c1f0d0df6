// The spectral measurements of the C interface's "Spectra" sections, as the internal C++ functions
// that its entry points wrap: the peaks of a one-sided power spectrum and the sine-wave test. Both
// take options already read from the caller's struct and return their result whole, so that the
// entry points write nothing when a measurement fails.
#ifndef TOLVUXU_MEASURE_SPECTRAL_SPECTRAL_H
#define TOLVUXU_MEASURE_SPECTRAL_SPECTRAL_H

#include <stdint.h>

#include <string>
#include <vector>

#include "peak_search.h"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// The frequency of bin `bin`, or of a position between bins, of a transform of n samples.
double binFrequency(double bin, int64_t n, double rate);

// The power that 0 dB stands for: 1 unit^2, or re full scale the power of a full-scale sine of
// amplitude `amplitude`, amplitude^2 / 2 (1/2 for samples scaled to full scale 1.0), as dBFS counts it.
double referencePower(bool fullScale, double amplitude);
// The full_scale and full_scale_amplitude options, or a TOLVM_ERROR_INVALID_ARGUMENT naming `function`.
void requireFullScale(int32_t fullScale, double amplitude, const char* function);

struct SpectrumPeaks {
  tolvm_spectrum_result result;
  std::vector<tolvm_peak> peaks;  // all peak_count of them
};

// Refuses a window that is no tolvm_window, a negative peak count, a rate that is neither NaN
// nor finite above 0, and the refusals of the core's window and power spectrum.
SpectrumPeaks findPeaks(const double* samples, int64_t count, const tolvm_spectrum_options& options);

struct SpectrumTones {
  tolvm_spectrum_result result;
  std::vector<tolvm_tone> tones;  // all peak_count of them
};

// The peaks of findPeaks read as tones, each with its power corrected for the window's gain and
// scalloping (tonePower); refuses every_bin and interpolate = 0 besides findPeaks' refusals.
SpectrumTones findTones(const double* samples, int64_t count, const tolvm_spectrum_options& options);

struct SineTest {
  tolvm_sine_result result;
  std::vector<tolvm_harmonic> harmonics;  // all harmonic_count of them
};

SineTest sineTest(const double* samples, int64_t count, const tolvm_sine_options& options);

// The count of samples a spectral measurement transforms and how many of them it reads, for a
// tolvm_length option: the count itself, its largest power-of-two prefix, or the next power of two
// with the count padded with zeros; and the words of the refusal of a count that is no power of
// two, which name those two choices. A count below 2, or one whose padding passes 2^62, is left to
// the core's own refusal.
struct RecordLength {
  int64_t transformed;  // a power of two, or the count the core refuses
  int64_t read;         // the samples windowed, the rest of `transformed` zeros
};
RecordLength recordLength(int64_t count, int32_t length, const char* function);
// "(it takes a power of two ...)" for a count the core refused, naming the length option's choices.
std::string powerOfTwoChoices(int64_t count, bool padding);

// The window a caller's option names, or a TOLVM_ERROR_INVALID_ARGUMENT naming `function`.
SpectrumWindow windowOf(int32_t window, const char* function);
// A rate option, NaN or finite above 0, or a TOLVM_ERROR_INVALID_ARGUMENT naming `function`.
void requireRate(double rate, const char* function);

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_SPECTRAL_SPECTRAL_H
