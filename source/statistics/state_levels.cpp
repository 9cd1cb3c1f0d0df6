// Low and high state levels of a two-level signal from a histogram of its samples.
#include <emmintrin.h>
#include <stdint.h>

#include <limits>

#include "frame/floating_point_mode.h"
#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {
namespace {

// Counters beside the caller's histogram, on the stack, for up to this many bins: with four sets of
// counters taken in turn, a run of samples in one bin no longer waits on its own last increment.
constexpr int32_t kSpareCounterBins = 1024;
constexpr int32_t kSpareCounterSets = 3;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The bins of four samples: t = (v - minimum) · reciprocalWidth, a subtraction then a multiplication,
// truncated toward zero by the processor's conversion, which gives the most negative 32-bit integer for
// a t that is NaN or outside the 32-bit signed range (the C conversion would be undefined there); then
// a bin below 0 becomes 0 and one of bins or more bins - 1. With kScaled, v is the sample times `scale`.
template <bool kScaled>
inline __m128i binsOfFour(const double* samples, __m128d scale, __m128d minimum, __m128d reciprocalWidth,
                          __m128i lastBin) {
  __m128d v01 = _mm_loadu_pd(samples);
  __m128d v23 = _mm_loadu_pd(samples + 2);
  if constexpr (kScaled) {
    v01 = _mm_mul_pd(v01, scale);
    v23 = _mm_mul_pd(v23, scale);
  }
  const __m128d t01 = _mm_mul_pd(_mm_sub_pd(v01, minimum), reciprocalWidth);
  const __m128d t23 = _mm_mul_pd(_mm_sub_pd(v23, minimum), reciprocalWidth);
  __m128i k = _mm_unpacklo_epi64(_mm_cvttpd_epi32(t01), _mm_cvttpd_epi32(t23));
  k = _mm_andnot_si128(_mm_srai_epi32(k, 31), k);
  const __m128i above = _mm_cmpgt_epi32(k, lastBin);
  return _mm_or_si128(_mm_and_si128(above, lastBin), _mm_andnot_si128(above, k));
}

// The same for one sample.
template <bool kScaled>
inline int32_t binOf(double sample, double scale, double minimum, double reciprocalWidth, int32_t bins) {
  if constexpr (kScaled) sample = sample * scale;
  int32_t k = _mm_cvttsd_si32(_mm_set_sd((sample - minimum) * reciprocalWidth));
  if (k < 0) k = 0;
  if (k >= bins) k = bins - 1;
  return k;
}

// Bin of each sample from (v - minimum) times the reciprocal of the bin width, taken once by the
// caller; the maximum, whose t is bins or just below it, lands in the last bin by the clamp. Counts
// are integers, so the samples may be counted in any order and into several sets of counters summed at
// the end. With kScaled, v is each sample times `scale` and the minimum and width are the scaled ones.
template <bool kScaled>
void fillHistogram(const double* samples, int32_t numSamples, int32_t bins, double scale, double minimum,
                   double reciprocalWidth, int32_t* histogram) {
  for (int32_t k = 0; k < bins; ++k) histogram[k] = 0;
  int32_t i = 0;
  if (bins <= kSpareCounterBins && numSamples / 4 >= bins) {
    int32_t spare[kSpareCounterSets][kSpareCounterBins];
    for (auto& counters : spare) {
      for (int32_t k = 0; k < bins; ++k) counters[k] = 0;
    }
    const __m128d scaleLanes = _mm_set1_pd(scale);
    const __m128d minimumLanes = _mm_set1_pd(minimum);
    const __m128d reciprocalLanes = _mm_set1_pd(reciprocalWidth);
    const __m128i lastBin = _mm_set1_epi32(bins - 1);
    for (; i <= numSamples - 4; i += 4) {
      const __m128i k = binsOfFour<kScaled>(samples + i, scaleLanes, minimumLanes, reciprocalLanes, lastBin);
      ++histogram[_mm_cvtsi128_si32(k)];
      ++spare[0][_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1))];
      ++spare[1][_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 2))];
      ++spare[2][_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 3))];
    }
    for (int32_t k = 0; k < bins; ++k) histogram[k] += spare[0][k] + spare[1][k] + spare[2][k];
  }
  for (; i < numSamples; ++i) ++histogram[binOf<kScaled>(samples[i], scale, minimum, reciprocalWidth, bins)];
}

// The smallest and largest sample by ordered comparisons, in two lanes and two vectors of them, each lane
// starting from sample 0: v replaces the maximum where v > maximum and the minimum where v < minimum,
// which is what the processor's max and min give with v first, so a NaN never replaces either and a NaN
// sample 0 stays as both. Where the extreme is a zero, the lanes may settle on zeros of different signs
// and the result on either; the outputs cannot tell: v - (±0.0) and w · 0.5 + (±0.0) are the same for
// every v and every w ≥ 0 but v = -0.0, which lands in bin 0 either way, and a zero maximum enters only
// range = maximum - minimum, where minimum is then negative or zero too.
void findExtremes(const double* samples, int32_t numSamples, double& minimum, double& maximum) {
  __m128d low0 = _mm_set1_pd(samples[0]), low1 = low0, high0 = low0, high1 = low0;
  int32_t i = 0;
  for (; i <= numSamples - 4; i += 4) {
    const __m128d v0 = _mm_loadu_pd(samples + i);
    const __m128d v1 = _mm_loadu_pd(samples + i + 2);
    high0 = _mm_max_pd(v0, high0);
    high1 = _mm_max_pd(v1, high1);
    low0 = _mm_min_pd(v0, low0);
    low1 = _mm_min_pd(v1, low1);
  }
  const __m128d high = _mm_max_pd(high1, high0);
  const __m128d low = _mm_min_pd(low1, low0);
  maximum = _mm_cvtsd_f64(_mm_max_sd(_mm_unpackhi_pd(high, high), high));
  minimum = _mm_cvtsd_f64(_mm_min_sd(_mm_unpackhi_pd(low, low), low));
  for (; i < numSamples; ++i) {
    if (samples[i] > maximum) maximum = samples[i];
    if (samples[i] < minimum) minimum = samples[i];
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

// The fullest bin of bins 0 .. trunc(bins * 0.4), searched downwards (ties go to the lowest bin), and of
// trunc(bins * 0.6) .. bins - 1, searched upwards (ties go to the highest).
int32_t lowStateBin(const int32_t* histogram, int32_t bins) {
  return fullestBin(histogram, static_cast<int32_t>(bins * 0.4), 0, -1);
}
int32_t highStateBin(const int32_t* histogram, int32_t bins) {
  return fullestBin(histogram, static_cast<int32_t>(bins * 0.6), bins - 1, +1);
}

// Factors for samples whose written bins leave the double range. Where finite extremes lie more than
// the largest double apart (opposite signs, each at least 2^970 in magnitude), the range overflows and
// the samples are taken times 2^-64; where the bin width is 2^-1024 or less, its reciprocal overflows,
// which needs a range below 2^-992 and so samples below 2^-938, and they are taken times 2^1022.
constexpr double kShrinkOverflowingRange = 0x1p-64;
constexpr double kGrowTinyWidth = 0x1p1022;

// The written steps on the samples times `scale`, each level the scaled centre times 1 / scale. The scale
// keeps the range, the width, its reciprocal and every t and centre but zero normal, so each step rounds as
// the written one would in a double format of unbounded exponent, and each level is that centre rounded
// once. Times 2^-64 the only samples that round lie below 2^-958, far within half an ulp of both
// extremes, so they keep the bin of a zero, and the levels come back exactly; times 2^1022 every sample
// is exact, and the levels come back rounded once into the subnormal range. The amplitude is the
// difference of the stored levels, as on the written path: infinite where they lie more than the largest
// double apart.
void levelsOfScaledSamples(const double* samples, int32_t numSamples, int32_t bins, double scale, double minimum,
                           double maximum, int32_t* histogram, double* highState, double* lowState,
                           double* amplitude) {
  const double scaledMinimum = minimum * scale;
  const double scaledWidth = (maximum * scale - scaledMinimum) / bins;
  fillHistogram<true>(samples, numSamples, bins, scale, scaledMinimum, 1.0 / scaledWidth, histogram);
  const double back = 1.0 / scale;
  *lowState = binCentre(lowStateBin(histogram, bins), scaledWidth, scaledMinimum) * back;
  const double high = binCentre(highStateBin(histogram, bins), scaledWidth, scaledMinimum) * back;
  *highState = high;
  *amplitude = high - *lowState;
}

}  // namespace
}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// Minimum and maximum by ordered comparisons (a NaN never replaces either, a NaN first sample stays as
// both), the histogram, then the most populated bin of each search region; each level is its bin's
// centre. A NaN range passes the flat-signal test. Where the range or the reciprocal of the bin width
// overflows for finite extremes, the same steps run on the samples scaled by a power of two.
void nTOLVUX100_findStateHisto(const double* samples, int32_t numSamples, int32_t bins, int32_t* histogram,
                               double* highState, double* lowState, double* amplitude, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (samples == nullptr || histogram == nullptr || highState == nullptr || lowState == nullptr ||
      amplitude == nullptr) {
    return rejectArguments(status, kStatusNullArgument);
  }
  if (bins <= 0 || numSamples <= 0) return rejectArguments(status, kStatusInvalidCount);

  double minimum, maximum;
  findExtremes(samples, numSamples, minimum, maximum);
  const double range = maximum - minimum;
  if (range <= 0.0) return reportFailure(status, kStatusFlatSignal);

  const double width = range / bins;
  const double reciprocalWidth = 1.0 / width;
  if (width == kInfinity && minimum > -kInfinity && maximum < kInfinity) {
    return levelsOfScaledSamples(samples, numSamples, bins, kShrinkOverflowingRange, minimum, maximum, histogram,
                                 highState, lowState, amplitude);
  }
  if (reciprocalWidth == kInfinity) {
    return levelsOfScaledSamples(samples, numSamples, bins, kGrowTinyWidth, minimum, maximum, histogram, highState,
                                 lowState, amplitude);
  }

  fillHistogram<false>(samples, numSamples, bins, 1.0, minimum, reciprocalWidth, histogram);
  *lowState = binCentre(lowStateBin(histogram, bins), width, minimum);
  const double high = binCentre(highStateBin(histogram, bins), width, minimum);
  *highState = high;
  *amplitude = high - *lowState;
}

int32_t tolvFindStateHisto(const double* samples, int32_t numSamples, int32_t bins, int32_t* histogram,
                           double* highState, double* lowState, double* amplitude) {
  return callWithFreshStatus(nTOLVUX100_findStateHisto, samples, numSamples, bins, histogram, highState, lowState,
                             amplitude);
}

}  // extern "C"
