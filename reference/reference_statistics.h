// The straightforward means, deviation, duty cycle and state levels, one sample at a time in index
// order, against which the library's vector paths are compared bit for bit.
#ifndef TOLVUXU_REFERENCE_STATISTICS_H
#define TOLVUXU_REFERENCE_STATISTICS_H

#include <stdint.h>

#include <cmath>
#include <vector>

#include "tolvuxu.h"

namespace tolvuxu::reference {

// One running sum in index order and a true division by the count.
template <typename Element>
double mean(const Element* samples, uint32_t count) {
  double sum = 0.0;
  for (uint32_t i = 0; i < count; ++i) sum = sum + static_cast<double>(samples[i]);
  return sum / static_cast<double>(count);
}

// Two passes: the mean, then the squared deviations from it, divided by the count before the root.
inline double populationStandardDeviation(const double* samples, uint32_t count) {
  const double average = mean(samples, count);
  double squares = 0.0;
  for (uint32_t i = 0; i < count; ++i) squares = squares + (samples[i] - average) * (samples[i] - average);
  return std::sqrt(squares / static_cast<double>(count));
}

// Samples for which threshold > sample.
inline uint32_t countBelowThreshold(const double* samples, uint32_t count, double threshold) {
  uint32_t below = 0;
  for (uint32_t i = 0; i < count; ++i) below += threshold > samples[i];
  return below;
}

inline double dutyCycle(const double* samples, uint32_t count, double threshold) {
  uint32_t high = 0;
  for (uint32_t i = 0; i < count; ++i) high += !(threshold > samples[i]);
  return static_cast<double>(high) / static_cast<double>(count);
}

struct StateLevels {
  int32_t status = 0;
  std::vector<int32_t> histogram;
  double high = 0.0, low = 0.0, amplitude = 0.0;
};

inline int32_t truncateToInt32(double t) {
  if (t > -2147483649.0 && t < 2147483648.0) return static_cast<int32_t>(t);
  return INT32_MIN;
}

// For at least one sample and one bin. Where the range overflows for finite extremes, or the reciprocal
// of the bin width does, the levels of a copy of the samples times 2^-64 or 2^1022, scaled back.
inline StateLevels stateLevels(const double* samples, int32_t numSamples, int32_t bins) {
  StateLevels result;
  double minimum = samples[0];
  double maximum = samples[0];
  for (int32_t i = 0; i < numSamples; ++i) {
    if (samples[i] > maximum) maximum = samples[i];
    if (samples[i] < minimum) minimum = samples[i];
  }
  const double range = maximum - minimum;
  if (range <= 0.0) {
    result.status = kStatusFlatSignal;
    return result;
  }
  const double width = range / bins;
  const double reciprocalWidth = 1.0 / width;
  int exponent = 0;
  if (std::isinf(width) && std::isfinite(minimum) && std::isfinite(maximum)) exponent = -64;
  if (std::isinf(reciprocalWidth)) exponent = 1022;
  if (exponent != 0) {
    std::vector<double> scaled(samples, samples + numSamples);
    for (double& sample : scaled) sample = std::ldexp(sample, exponent);
    result = stateLevels(scaled.data(), numSamples, bins);
    result.low = std::ldexp(result.low, -exponent);
    result.high = std::ldexp(result.high, -exponent);
    result.amplitude = result.high - result.low;
    return result;
  }
  result.histogram.assign(static_cast<size_t>(bins), 0);
  for (int32_t i = 0; i < numSamples; ++i) {
    int32_t k = truncateToInt32((samples[i] - minimum) * reciprocalWidth);
    if (k < 0) k = 0;
    if (k >= bins) k = bins - 1;
    ++result.histogram[k];
  }
  int32_t lowBin = 0, lowCount = 0;
  for (int32_t k = static_cast<int32_t>(bins * 0.4); k >= 0; --k) {
    if (result.histogram[k] >= lowCount) lowBin = k, lowCount = result.histogram[k];
  }
  int32_t highBin = 0, highCount = 0;
  for (int32_t k = static_cast<int32_t>(bins * 0.6); k <= bins - 1; ++k) {
    if (result.histogram[k] >= highCount) highBin = k, highCount = result.histogram[k];
  }
  result.low = lowBin * width + (width * 0.5 + minimum);
  result.high = highBin * width + (width * 0.5 + minimum);
  result.amplitude = result.high - result.low;
  return result;
}

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_STATISTICS_H
