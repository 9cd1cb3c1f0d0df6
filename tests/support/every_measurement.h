// Every measurement of the library on inputs that each accepts, as the bit patterns of its figures:
// the suites that call them from many threads or in the caller's floating-point modes compare these.
#ifndef TOLVUXU_TESTS_MEASURE_EVERY_MEASUREMENT_H
#define TOLVUXU_TESTS_MEASURE_EVERY_MEASUREMENT_H

#include <math.h>
#include <string.h>

#include <cstdint>
#include <vector>

#include "tolvuxu_measure.hpp"

namespace tolvuxu::test {

namespace measure = tolvuxu::measure;

inline uint64_t bits(double value) {
  uint64_t pattern;
  memcpy(&pattern, &value, sizeof pattern);
  return pattern;
}

// A 12-bit quantised sine off any bin, and a pulse train with finite edges: inputs every
// measurement accepts.
struct MeasurementInputs {
  std::vector<double> sine;
  std::vector<double> pulses;
  std::vector<double> x;
  std::vector<double> y;

  MeasurementInputs() {
    const double turn = 6.283185307179586;
    for (int i = 0; i < 4096; ++i) {
      sine.push_back(round(2047.0 * sin(turn * 101.37 * i / 4096.0)) / 2048.0);
      const int phase = i % 200;
      pulses.push_back(phase < 10 ? phase / 10.0 : phase < 100 ? 1.0 : phase < 110 ? (110 - phase) / 10.0 : 0.0);
      x.push_back(i / 64.0);
      y.push_back(0.5 + 2.0 * x.back() + 0.01 * x.back() * x.back() + sine.back() * 1e-3);
    }
  }
};

// The bit patterns of one run of every measurement, in a fixed order.
inline std::vector<uint64_t> everyMeasurement(const MeasurementInputs& in) {
  std::vector<uint64_t> out;
  const measure::Statistics stats = measure::statistics(in.pulses);
  for (double value : {stats.mean, stats.deviation, stats.dc, stats.ac, stats.low, stats.high, stats.dutyCycle,
                       stats.meanUncertainty}) {
    out.push_back(bits(value));
  }
  measure::SpectrumOptions spectrumOptions;
  spectrumOptions.window = measure::Window::kHanning;
  for (const measure::Peak& peak : measure::findPeaks(in.sine, spectrumOptions).peaks) {
    out.push_back(bits(peak.position));
    out.push_back(bits(peak.power));
  }
  const measure::SineTest test = measure::sineTest(in.sine, measure::SineOptions{});
  for (double value : {test.fundamentalBin, test.amplitude, test.thdDb, test.snrDb, test.sinadDb, test.enob,
                       test.sfdrDb}) {
    out.push_back(bits(value));
  }
  const measure::SineFit sine = measure::sineFit(in.sine);
  for (double value : {sine.frequency, sine.amplitude, sine.phase, sine.residualRms}) out.push_back(bits(value));
  measure::FitOptions fitOptions;
  fitOptions.order = 2;
  for (double value : measure::fit(in.x, in.y, fitOptions).coefficients) out.push_back(bits(value));
  const measure::Pulses edges = measure::pulses(in.pulses);
  for (double value : {edges.riseTime, edges.fallTime, edges.positiveWidth, edges.period}) out.push_back(bits(value));
  return out;
}

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_MEASURE_EVERY_MEASUREMENT_H
