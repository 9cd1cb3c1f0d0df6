// Low and high state levels of a two-level signal from a histogram of its samples.
#include <stdint.h>

#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// t truncated toward zero. A t that is NaN or does not fit a 32-bit signed integer gives the most
// negative one, which the caller then clamps to bin 0; the range test keeps the conversion itself
// defined for every double.
int32_t truncateToInt32(double t) {
  if (t > -2147483649.0 && t < 2147483648.0) return static_cast<int32_t>(t);
  return INT32_MIN;
}

// Bin of each sample from (v - minimum) times the reciprocal of the bin width, taken once; the
// maximum, whose t is bins or just below it, lands in the last bin by the clamp.
void fillHistogram(const double* samples, int32_t numSamples, int32_t bins, double range, double minimum,
                   int32_t* histogram) {
  for (int32_t k = 0; k < bins; ++k) histogram[k] = 0;
  const double width = range / bins;
  const double reciprocalWidth = 1.0 / width;
  for (int32_t i = 0; i < numSamples; ++i) {
    int32_t k = truncateToInt32((samples[i] - minimum) * reciprocalWidth);
    if (k < 0) k = 0;
    if (k >= bins) k = bins - 1;
    ++histogram[k];
  }
}

// The bin with the largest count, visiting the bins from `first` to `last` one `step` at a time; of
// equal counts the one visited last wins. Every count is at least 0, so the first bin visited already
// qualifies and an empty region still yields a bin.
int32_t fullestBin(const int32_t* histogram, int32_t first, int32_t last, int32_t step) {
  int32_t best = first;
  for (int32_t k = first;; k += step) {
    if (histogram[k] >= histogram[best]) best = k;
    if (k == last) return best;
  }
}

// The centre of bin k, in this grouping: k * w + (w * 0.5 + minimum).
double binCentre(int32_t k, double width, double minimum) { return k * width + (width * 0.5 + minimum); }

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// Minimum and maximum by ordered comparisons (a NaN never replaces either, a NaN first sample stays as
// both), the histogram, then the most populated bin of bins 0 .. trunc(bins * 0.4) searched downwards
// (ties go to the lowest bin) and of trunc(bins * 0.6) .. bins - 1 searched upwards (ties go to the
// highest); each level is its bin's centre. A NaN range passes the flat-signal test.
void nTOLVUX100_findStateHisto(const double* samples, int32_t numSamples, int32_t bins, int32_t* histogram,
                               double* highState, double* lowState, double* amplitude, int32_t* status) {
  if (isFailed(status)) return;
  if (samples == nullptr || histogram == nullptr || highState == nullptr || lowState == nullptr ||
      amplitude == nullptr) {
    return rejectArguments(status, kStatusNullArgument);
  }
  if (bins <= 0 || numSamples <= 0) return rejectArguments(status, kStatusInvalidCount);

  double minimum = samples[0];
  double maximum = samples[0];
  for (int32_t i = 0; i < numSamples; ++i) {
    if (samples[i] > maximum) maximum = samples[i];
    if (samples[i] < minimum) minimum = samples[i];
  }
  const double range = maximum - minimum;
  if (range <= 0.0) return reportFailure(status, kStatusFlatSignal);

  fillHistogram(samples, numSamples, bins, range, minimum, histogram);
  const double width = range / bins;

  const int32_t lowBin = fullestBin(histogram, static_cast<int32_t>(bins * 0.4), 0, -1);
  const int32_t highBin = fullestBin(histogram, static_cast<int32_t>(bins * 0.6), bins - 1, +1);
  *lowState = binCentre(lowBin, width, minimum);
  const double high = binCentre(highBin, width, minimum);
  *highState = high;
  *amplitude = high - *lowState;
}

int32_t tolvFindStateHisto(const double* samples, int32_t numSamples, int32_t bins, int32_t* histogram,
                           double* highState, double* lowState, double* amplitude) {
  return callWithFreshStatus(nTOLVUX100_findStateHisto, samples, numSamples, bins, histogram, highState, lowState,
                             amplitude);
}

}  // extern "C"
