// The measurement library from many threads at once: every measurement on shared inputs gives the
// bits it gives on one thread, and each thread reads back its own last error while others succeed.
// scripts/test runs this suite under ThreadSanitizer too.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

namespace measure = tolvuxu::measure;

constexpr int kThreads = 8;
constexpr int kRounds = 20;

uint64_t bits(double value) {
  uint64_t pattern;
  memcpy(&pattern, &value, sizeof pattern);
  return pattern;
}

// A 12-bit quantised sine off any bin, and a pulse train with finite edges: inputs every
// measurement accepts.
struct Inputs {
  std::vector<double> sine;
  std::vector<double> pulses;
  std::vector<double> x;
  std::vector<double> y;

  Inputs() {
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
std::vector<uint64_t> everyMeasurement(const Inputs& in) {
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

TEST(MeasureConcurrency, EveryMeasurementGivesTheBitsOfOneThread) {
  const Inputs inputs;
  const std::vector<uint64_t> expected = everyMeasurement(inputs);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        if (everyMeasurement(inputs) != expected) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Half the threads fail (a cubic through three points), half fit the line; each reads back its own
// outcome.
TEST(MeasureConcurrency, EachThreadReadsItsOwnLastError) {
  const double x[] = {1.0, 2.0, 3.0};
  const double y[] = {2.0, 4.0, 6.0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, failing = t % 2 == 0] {
      tolvm_fit_options options;
      tolvm_fit_options_init(&options);
      if (failing) options.order = 3;
      double coefficients[4];
      for (int round = 0; round < 200; ++round) {
        tolvm_fit_result result;
        result.size = sizeof result;
        const tolvm_error code = tolvm_fit(x, y, 3, &options, &result, coefficients, nullptr, nullptr);
        const bool failed = code != TOLVM_OK && tolvm_last_error_code() == code &&
                            std::string(tolvm_last_error_message()).find("3 points for order 3") != std::string::npos;
        const bool succeeded = code == TOLVM_OK && result.slope == 2.0;
        if (failing ? !failed : !succeeded) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
