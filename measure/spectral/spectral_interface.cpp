// The C entry points of the "Spectra" sections of tolvuxu_measure.h, thin wrappers over spectral.h.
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
constexpr size_t kSpectrumOptionsFirstSize = offsetof(tolvm_spectrum_options, full_scale_amplitude);
// The whole struct, unlike the offsets around it: a member appended to tolvm_spectrum_result would
// raise this minimum and shut out callers built with the shorter struct, unless it then becomes an
// offsetof.
constexpr size_t kSpectrumResultFirstSize = sizeof(tolvm_spectrum_result);
constexpr size_t kSineOptionsFirstSize = offsetof(tolvm_sine_options, fundamental);
constexpr size_t kSineResultFirstSize = offsetof(tolvm_sine_result, noise_bins);

// A count of 0 passes even with a null pointer and is left for the measurement to refuse; a
// negative one must stop here, since searchPeaks casts count to size_t.
void requireSamples(const double* samples, int64_t count, const char* function) {
  if (count < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": count is negative");
  if (count > 0) requirePointer(samples, function, "samples");
}

// The room that an array beside its capacity must have; nothing is written past `capacity`.
void requireRoom(const void* array, int64_t capacity, const char* function, const char* what) {
  // Past this check a capacity of -1 would win the minimum in writeItems and turn into a huge
  // size_t for memcpy.
  if (capacity < 0) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": capacity is negative");
  // A null array with capacity 0 is allowed, so a caller can ask for the result alone and read the
  // number of items from it.
  if (capacity > 0) requirePointer(array, function, what);
}

// Copies the first items that fit: 8 peaks with a capacity of 5 write 5, while peak_count still
// says 8. The bytes are copied raw, so Item must stay a plain C struct.
template <typename Item>
void writeItems(const std::vector<Item>& items, Item* array, int64_t capacity) {
  const size_t written = static_cast<size_t>(std::min<int64_t>(capacity, static_cast<int64_t>(items.size())));
  // With nothing to write the array may be null, which memcpy does not allow even for zero bytes.
  if (written > 0) memcpy(array, items.data(), written * sizeof(Item));
}

}  // namespace

extern "C" {

double tolvm_bin_frequency(double bin, int64_t n, double rate) {
  // The object needs its name: an unnamed temporary would be destroyed before binFrequency runs.
  const tolvuxu::internal::DefaultFloatingPointMode floatingPointMode;
  return binFrequency(bin, n, rate);
}

void tolvm_spectrum_options_init_size(tolvm_spectrum_options* options, size_t size) {
  // The braces zero every member not set below, nan_policy among them.
  tolvm_spectrum_options defaults{};
  defaults.window = TOLVM_WINDOW_NONE;
  defaults.peaks = 5;
  // findTones refuses 0 here and a nonzero every_bin, so these defaults serve both entry points.
  defaults.interpolate = 1;
  defaults.every_bin = 0;
  // NAN means no rate was given, and the frequencies then come out as NAN too.
  defaults.sample_rate = NAN;
  defaults.full_scale = 0;
  // Must be above 0 even while full_scale is 0, because requireFullScale checks the amplitude in
  // either case.
  defaults.full_scale_amplitude = 1.0;
  defaults.length = TOLVM_LENGTH_EXACT;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_spectrum_options_init)(tolvm_spectrum_options* options) {
  // The size ends before full_scale_amplitude, as the older struct has no room for what follows.
  tolvm_spectrum_options_init_size(options, offsetof(tolvm_spectrum_options, full_scale_amplitude));
}

tolvm_error tolvm_find_peaks(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                             tolvm_spectrum_result* result, tolvm_peak* peaks, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_find_peaks";
    requireSamples(samples, count, kFunction);
    const tolvm_spectrum_options read =
        readStruct(options, tolvm_spectrum_options_init_size, kSpectrumOptionsFirstSize, kFunction, "options");
    requireResult(result, kSpectrumResultFirstSize, kFunction, "result");
    requireRoom(peaks, capacity, kFunction, "peaks");
    // A refusal leaves the lambda here, so the caller's result and peaks stay untouched unless the
    // whole search succeeded.
    const SpectrumPeaks found = findPeaks(samples, count, read);
    writeStruct(result, found.result);
    writeItems(found.peaks, peaks, capacity);
  });
}

tolvm_error tolvm_find_tones(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                             tolvm_spectrum_result* result, tolvm_tone* tones, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_find_tones";
    requireSamples(samples, count, kFunction);
    const tolvm_spectrum_options read =
        readStruct(options, tolvm_spectrum_options_init_size, kSpectrumOptionsFirstSize, kFunction, "options");
    requireResult(result, kSpectrumResultFirstSize, kFunction, "result");
    requireRoom(tones, capacity, kFunction, "tones");
    const SpectrumTones found = findTones(samples, count, read);
    writeStruct(result, found.result);
    // Tones keep the order of the search, strongest bin first, so a short array loses those with
    // the weakest bins.
    writeItems(found.tones, tones, capacity);
  });
}

void tolvm_sine_options_init_size(tolvm_sine_options* options, size_t size) {
  tolvm_sine_options defaults{};
  defaults.window = TOLVM_WINDOW_BLACKMAN_HARRIS_7;
  defaults.harmonics = 5;
  defaults.sample_rate = NAN;
  defaults.full_scale = 0;
  defaults.fundamental = NAN;
  defaults.skip_aliased = 0;
  defaults.records = 1;
  defaults.full_scale_amplitude = 1.0;
  defaults.length = TOLVM_LENGTH_EXACT;
  writeDefaults(options, defaults, size);
}

// Programs built against version 1.0.0 call this, with the struct as that version knew it.
void(tolvm_sine_options_init)(tolvm_sine_options* options) {
  tolvm_sine_options_init_size(options, offsetof(tolvm_sine_options, full_scale_amplitude));
}

tolvm_error tolvm_sine_test(const double* samples, int64_t count, const tolvm_sine_options* options,
                            tolvm_sine_result* result, tolvm_harmonic* harmonics, int64_t capacity) {
  return guarded([&] {
    constexpr const char* kFunction = "tolvm_sine_test";
    requireSamples(samples, count, kFunction);
    // Accepts structs that end before fundamental, shorter than the one tolvm_sine_options_init
    // fills.
    const tolvm_sine_options read = readStruct(options, tolvm_sine_options_init_size, kSineOptionsFirstSize, kFunction, "options");
    requireResult(result, kSineResultFirstSize, kFunction, "result");
    requireRoom(harmonics, capacity, kFunction, "harmonics");
    const SineTest test = sineTest(samples, count, read);
    writeStruct(result, test.result);
    writeItems(test.harmonics, harmonics, capacity);
  });
}

}  // extern "C"
