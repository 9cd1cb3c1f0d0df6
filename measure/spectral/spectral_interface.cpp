// The C entry points of the "Spectra" section of tolvuxu_measure.h, thin wrappers over spectral.h.
#include <math.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "boundary.h"
#include "spectral.h"

using namespace tolvuxu::measure::internal;

namespace {

// The first versions' sizes: a caller's struct may be larger, never smaller.
constexpr size_t kSpectrumOptionsFirstSize = offsetof(tolvm_spectrum_options, nan_policy);
constexpr size_t kSpectrumResultFirstSize = sizeof(tolvm_spectrum_result);
constexpr size_t kSineOptionsFirstSize = offsetof(tolvm_sine_options, fundamental);
constexpr size_t kSineResultFirstSize = offsetof(tolvm_sine_result, noise_bins);

void requireSamples(const double* samples, int64_t count, const char* function) {
  if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": count is negative");
  if (count > 0) requirePointer(samples, function, "samples");
}

// The room that an array beside its capacity must have; nothing is written past `capacity`.
void requireRoom(const void* array, int64_t capacity, const char* function, const char* what) {
  if (capacity < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": capacity is negative");
  if (capacity > 0) requirePointer(array, function, what);
}

template <typename Item>
void writeItems(const std::vector<Item>& items, Item* array, int64_t capacity) {
  const size_t written = static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(items.size())));
  if (written > 0) memcpy(array, items.data(), written * sizeof(Item));
}

}  // namespace

extern "C" {

double tolvm_bin_frequency(double bin, int64_t n, double rate) { return binFrequency(bin, n, rate); }

void tolvm_spectrum_options_init(tolvm_spectrum_options* options) {
  if (options == nullptr) return;
  memset(options, 0, sizeof *options);
  options->size = sizeof *options;
  options->window = TOLVM_WINDOW_NONE;
  options->peaks = 5;
  options->interpolate = 1;
  options->every_bin = 0;
  options->sample_rate = NAN;
  options->full_scale = 0;
}

tolvm_error tolvm_find_peaks(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                             tolvm_spectrum_result* result, tolvm_peak* peaks, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_find_peaks";
    requireSamples(samples, count, kFunction);
    const tolvm_spectrum_options read =
        readStruct(options, tolvm_spectrum_options_init, kSpectrumOptionsFirstSize, kFunction, "options");
    requireResult(result, kSpectrumResultFirstSize, kFunction, "result");
    requireRoom(peaks, capacity, kFunction, "peaks");
    const SpectrumPeaks found = findPeaks(samples, count, read);
    writeStruct(result, found.result);
    writeItems(found.peaks, peaks, capacity);
  });
}

void tolvm_sine_options_init(tolvm_sine_options* options) {
  if (options == nullptr) return;
  memset(options, 0, sizeof *options);
  options->size = sizeof *options;
  options->window = TOLVM_WINDOW_BLACKMAN_HARRIS_7;
  options->harmonics = 5;
  options->sample_rate = NAN;
  options->full_scale = 0;
  options->fundamental = NAN;
  options->skip_aliased = 0;
  options->records = 1;
}

tolvm_error tolvm_sine_test(const double* samples, int64_t count, const tolvm_sine_options* options,
                            tolvm_sine_result* result, tolvm_harmonic* harmonics, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_sine_test";
    requireSamples(samples, count, kFunction);
    const tolvm_sine_options read = readStruct(options, tolvm_sine_options_init, kSineOptionsFirstSize, kFunction, "options");
    requireResult(result, kSineResultFirstSize, kFunction, "result");
    requireRoom(harmonics, capacity, kFunction, "harmonics");
    const SineTest test = sineTest(samples, count, read);
    writeStruct(result, test.result);
    writeItems(test.harmonics, harmonics, capacity);
  });
}

}  // extern "C"
