// Transitions and pulses: held to sampled trapezoids whose instants, durations, aberrations, widths
// and periods are known in closed form (computed here in long double) for the state levels the
// measurement reports, to the true rise time within the histogram's resolution, to a noisy pulse
// train's period, to the bits of a small integer pulse, and at the C boundary to its refusals and the
// capacity of its array.
#include <gtest/gtest.h>
#include <math.h>
#include <stdint.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.h"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

namespace tm = tolvuxu::measure;
using tolvuxu::test::sameBits;
using Samples = std::vector<double>;

// A trapezoid pulse train from `a` to `b`: each period P begins at delay + m P with a linear rise over
// R samples, the high state for H, a linear fall over F and the low state to the period's end. On it
// a spike of S at the first sample after each rise, a dip of D in the middle of each high state, and a
// dip of Q in the low state just before each rise. K periods, ending in the low state.
struct Trapezoid {
  long double a, b, rise, high, fall, period, delay, spike, dip, preDip;
  int K;
  bool givenLevels;
  int64_t window;
};

long double trapezoidAt(const Trapezoid& p, long double u) {
  u = fmodl(u, p.period);
  if (u < 0) u += p.period;
  if (u < p.rise) return p.a + (p.b - p.a) * (u / p.rise);
  if (u < p.rise + p.high) return p.b;
  if (u < p.rise + p.high + p.fall) return p.b - (p.b - p.a) * ((u - p.rise - p.high) / p.fall);
  return p.a;
}

Samples sampled(const Trapezoid& p) {
  const int64_t n = static_cast<int64_t>(p.delay + p.K * p.period) - 2;
  Samples x(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = static_cast<double>(trapezoidAt(p, i - p.delay));
  for (int m = 0; m < p.K; ++m) {
    const long double riseAt = p.delay + m * p.period;
    x[static_cast<size_t>(ceill(riseAt + p.rise))] += static_cast<double>(p.spike);
    x[static_cast<size_t>(roundl(riseAt + p.rise + p.high / 2))] -= static_cast<double>(p.dip);
    x[static_cast<size_t>(floorl(riseAt)) - 1] -= static_cast<double>(p.preDip);
  }
  return x;
}

tm::PulseOptions optionsFor(const Trapezoid& p) {
  tm::PulseOptions options;
  if (p.givenLevels) {
    options.low = static_cast<double>(p.a);
    options.high = static_cast<double>(p.b);
  }
  options.window = p.window;
  return options;
}

// Histogram levels with a 12 % spike and 5 % and 4 % dips, aberrations up to the neighbours; and given
// levels with a window of 3 samples, which keeps a falling transition's preshoot off the rise's spike.
const Trapezoid kTrapezoids[] = {
    {-0.5L, 2.0L, 12.7L, 30.3L, 10.4L, 80.9L, 5.37L, 0.3L, 0.125L, 0.1L, 5, false, 0},
    {1.0L, 3.0L, 20.15L, 25.5L, 15.6L, 90.3L, 9.81L, 0.24L, 0.1L, 0.08L, 4, true, 3},
};

constexpr long double kTime = 1e-9L;     // of a sample interval
constexpr long double kPercent = 1e-7L;  // 1e-9 of the amplitude, in percent

TEST(Pulses, TrapezoidsMatchTheirClosedForms) {
  for (const Trapezoid& p : kTrapezoids) {
    SCOPED_TRACE("trapezoid from " + std::to_string(static_cast<double>(p.a)) + " with window " + std::to_string(p.window));
    const tm::Pulses found = tm::pulses(sampled(p), optionsFor(p));
    if (p.givenLevels) {
      EXPECT_EQ(found.low, static_cast<double>(p.a));
      EXPECT_EQ(found.high, static_cast<double>(p.b));
    }
    const long double low = found.low, high = found.high, amplitude = found.amplitude;
    const long double slope = p.b - p.a;
    const long double level10 = low + 0.1L * amplitude, level50 = low + 0.5L * amplitude, level90 = low + 0.9L * amplitude;
    // Where a rise and a fall reach a level, from the start of their edge.
    auto onRise = [&](long double level) { return (level - p.a) / slope * p.rise; };
    auto onFall = [&](long double level) { return (p.b - level) / slope * p.fall; };
    ASSERT_EQ(found.transitions.size(), static_cast<size_t>(2 * p.K));
    for (size_t j = 0; j < found.transitions.size(); ++j) {
      SCOPED_TRACE("transition " + std::to_string(j));
      const tm::Transition& t = found.transitions[j];
      const long double riseAt = p.delay + static_cast<long double>(j / 2) * p.period;
      const long double fallAt = riseAt + p.rise + p.high;
      const bool rising = j % 2 == 0;
      EXPECT_EQ(t.polarity, rising ? 1 : -1);
      const long double at = rising ? riseAt : fallAt;
      auto instant = [&](long double level) { return at + (rising ? onRise(level) : onFall(level)); };
      EXPECT_NEAR(t.lowInstant, instant(level10), kTime);
      EXPECT_NEAR(t.midInstant, instant(level50), kTime);
      EXPECT_NEAR(t.highInstant, instant(level90), kTime);
      const long double duration = 0.8L * amplitude / slope * (rising ? p.rise : p.fall);
      EXPECT_NEAR(t.duration, duration, kTime);
      EXPECT_NEAR(t.slewRate, (rising ? 0.8L : -0.8L) * amplitude / duration, 1e-9L);
      if (j + 1 < found.transitions.size()) {
        const long double width = rising ? p.rise + p.high + onFall(level50) - onRise(level50)
                                         : p.period - p.rise - p.high + onRise(level50) - onFall(level50);
        EXPECT_NEAR(t.width, width, kTime);
      } else {
        EXPECT_TRUE(isnan(t.width));
      }
      if (j + 2 < found.transitions.size()) {
        EXPECT_NEAR(t.period, p.period, kTime);
      } else {
        EXPECT_TRUE(isnan(t.period));
      }
      if (rising) {
        EXPECT_NEAR(t.preshoot, (low - (p.a - p.preDip)) / amplitude * 100, kPercent);
        EXPECT_NEAR(t.overshoot, (p.b + p.spike - high) / amplitude * 100, kPercent);
        if (p.window == 0) {
          EXPECT_NEAR(t.undershoot, (high - (p.b - p.dip)) / amplitude * 100, kPercent);
        }
      } else {
        // Up to the previous transition, the rise's spike is before the fall; a short window stops at
        // the high state.
        const long double before = p.window == 0 ? p.b + p.spike : p.b;
        EXPECT_NEAR(t.preshoot, (before - high) / amplitude * 100, kPercent);
      }
    }
    EXPECT_EQ(found.risingCount, p.K);
    EXPECT_EQ(found.fallingCount, p.K);
    EXPECT_EQ(found.positivePulses, p.K);
    EXPECT_EQ(found.negativePulses, p.K - 1);
    EXPECT_EQ(found.periods, 2 * p.K - 2);
    EXPECT_NEAR(found.period, p.period, kTime);
    EXPECT_NEAR(found.riseTime, 0.8L * amplitude / slope * p.rise, kTime);
    EXPECT_NEAR(found.fallTime, 0.8L * amplitude / slope * p.fall, kTime);
    EXPECT_TRUE(isnan(found.periodSeconds));
  }
}

TEST(Pulses, DefaultHistogramFindsTheRiseTimeWithinOnePercent) {
  const Trapezoid& p = kTrapezoids[0];
  const tm::Pulses found = tm::pulses(sampled(p));
  EXPECT_EQ(found.bins, 100);
  const double trueRise = static_cast<double>(0.8L * p.rise), trueFall = static_cast<double>(0.8L * p.fall);
  EXPECT_NEAR(found.riseTime, trueRise, 0.01 * trueRise);
  EXPECT_NEAR(found.fallTime, trueFall, 0.01 * trueFall);
}

TEST(Pulses, NoisyTrainGivesItsPeriodAndFrequency) {
  const Trapezoid p{0.0L, 1.0L, 6.0L, 20.0L, 6.0L, 50.3L, 3.3L, 0, 0, 0, 99, false, 0};
  Samples x = sampled(p);
  uint64_t state = 12345;
  for (double& value : x) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    value += (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 0.01;
  }
  tm::PulseOptions options;
  options.sampleRate = 1e6;
  const tm::Pulses found = tm::pulses(x, options);
  EXPECT_EQ(found.transitions.size(), 198u);
  EXPECT_NEAR(found.period, 50.3, 0.01);
  EXPECT_NEAR(found.frequency, 1 / 50.3, 0.01 / (50.3 * 50.3));
  EXPECT_NEAR(found.frequencyHz, 1e6 / 50.3, 1e6 * 0.01 / (50.3 * 50.3));
  EXPECT_NEAR(found.periodSeconds, 50.3e-6, 0.01e-6);
  EXPECT_NEAR(found.riseTimeSeconds, 4.8e-6, 0.1e-6);
}

// Integer samples with given levels 0 and 10: every instant and duration is exact.
TEST(Pulses, SmallPulseToTheBit) {
  const Samples x = {0, 0, 0, 1, 3, 5, 7, 9, 10, 10, 10, 8, 4, 0, 0, 0};
  tm::PulseOptions options;
  options.low = 0.0;
  options.high = 10.0;
  options.sampleRate = 4.0;
  const tm::Pulses found = tm::pulses(x, options);
  ASSERT_EQ(found.transitions.size(), 2u);
  const tm::Transition& rise = found.transitions[0];
  const tm::Transition& fall = found.transitions[1];
  EXPECT_EQ(rise.start, 2);
  EXPECT_EQ(rise.end, 8);
  EXPECT_TRUE(sameBits(0x1.8p+1, rise.lowInstant));
  EXPECT_TRUE(sameBits(0x1.4p+2, rise.midInstant));
  EXPECT_TRUE(sameBits(0x1.cp+2, rise.highInstant));
  EXPECT_TRUE(sameBits(0x1p+1, rise.slewRate));
  EXPECT_TRUE(sameBits(0x1p+3, rise.slewRateSeconds));
  EXPECT_TRUE(sameBits(0x1p+0, rise.durationSeconds));
  EXPECT_TRUE(sameBits(0x1.98p+3, fall.lowInstant));
  EXPECT_TRUE(sameBits(0x1.78p+3, fall.midInstant));
  EXPECT_TRUE(sameBits(0x1.5p+3, fall.highInstant));
  EXPECT_TRUE(sameBits(0x1.2p+1, fall.duration));
  EXPECT_TRUE(sameBits(-0x1.c71c71c71c71cp+1, fall.slewRate));
  EXPECT_TRUE(sameBits(0x1.bp+2, rise.width));
  EXPECT_TRUE(sameBits(0x1.bp+0, found.positiveWidthSeconds));
  EXPECT_TRUE(sameBits(0x0p+0, rise.overshoot));
  EXPECT_TRUE(sameBits(0x0p+0, fall.preshoot));
  EXPECT_TRUE(isnan(found.period));
  EXPECT_TRUE(isnan(found.frequencyHz));
}

// A runt that leaves the low state's band and comes back is no transition; of a rise that crosses
// the low reference level three times, the crossing nearest its mid instant is its low instant.
TEST(Pulses, StateOccurrencesPassOverRuntsAndTakeTheNearestCrossing) {
  const Samples x = {0, 0, 5, 6, 0, 0, 1.5, 0.5, 2, 5, 9.5, 10, 10, 0, 0};
  tm::PulseOptions options;
  options.low = 0.0;
  options.high = 10.0;
  const tm::Pulses found = tm::pulses(x, options);
  ASSERT_EQ(found.transitions.size(), 2u);
  const tm::Transition& rise = found.transitions[0];
  EXPECT_EQ(rise.polarity, 1);
  EXPECT_EQ(rise.start, 5);
  EXPECT_EQ(rise.end, 11);
  EXPECT_TRUE(sameBits(0x1.d555555555555p+2, rise.lowInstant));
  EXPECT_TRUE(sameBits(0x1.2p+3, rise.midInstant));
  EXPECT_TRUE(sameBits(0x1.3c71c71c71c72p+3, rise.highInstant));
  // The runt goes the rise's way, never below the low state: no preshoot.
  EXPECT_TRUE(sameBits(0x0p+0, rise.preshoot));
}

// ---- The C boundary ----------------------------------------------------------------------------

struct Refusal {
  const char* name;
  Samples samples;
  void (*adjust)(tolvm_pulse_options&);
  tolvm_error code;
  const char* message;  // a part of it
  int32_t status;
};

void none(tolvm_pulse_options&) {}
void levels0To10(tolvm_pulse_options& o) { o.has_levels = 1; o.low = 0; o.high = 10; }

TEST(Pulses, RefusesWhatItCannotMeasure) {
  const Samples pulse = {0, 0, 10, 10, 0, 0};
  const Refusal refusals[] = {
      {"no transition", {0, 1, 2, 3, 2, 1}, levels0To10, TOLVM_ERROR_BAD_INPUT, "no transition", 0},
      {"flat", {2, 2, 2, 2}, none, TOLVM_ERROR_REFUSED, "kStatusFlatSignal", kStatusFlatSignal},
      {"NaN", {0, 0, 10, NAN, 0}, none, TOLVM_ERROR_BAD_INPUT, "sample 3 is nan", 0},
      {"infinity", {0, -INFINITY, 10}, none, TOLVM_ERROR_BAD_INPUT, "sample 1 is -inf", 0},
      {"out of order", pulse, [](tolvm_pulse_options& o) { o.mid_reference = 95; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "are 10, 95, 90", 0},
      {"above 100", pulse, [](tolvm_pulse_options& o) { o.high_reference = 120; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "do not rise strictly between the state bands", 0},
      {"inside a band", pulse, [](tolvm_pulse_options& o) { o.low_reference = 1; }, TOLVM_ERROR_INVALID_ARGUMENT,
       "2 to 98 percent", 0},
      {"band", pulse, [](tolvm_pulse_options& o) { o.state_band = 50; }, TOLVM_ERROR_INVALID_ARGUMENT, "state_band", 0},
      {"levels", pulse, [](tolvm_pulse_options& o) { o.has_levels = 1; o.low = 10; o.high = 0; },
       TOLVM_ERROR_INVALID_ARGUMENT, "low below high", 0},
      {"window", pulse, [](tolvm_pulse_options& o) { o.window = -1; }, TOLVM_ERROR_INVALID_ARGUMENT, "window", 0},
      {"bins", pulse, [](tolvm_pulse_options& o) { o.bins = 0; }, TOLVM_ERROR_REFUSED, "in 0 bins", kStatusInvalidCount},
      {"bins beyond the histogram's limit", pulse, [](tolvm_pulse_options& o) { o.bins = INT32_MAX; },
       TOLVM_ERROR_INVALID_ARGUMENT, "options->bins is 2147483647; a histogram takes at most 16777216 bins", 0},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    tolvm_pulse_options options;
    tolvm_pulse_options_init(&options);
    refusal.adjust(options);
    tolvm_pulse_result result;
    result.size = sizeof result;
    result.samples = -7;
    EXPECT_EQ(tolvm_pulses(refusal.samples.data(), static_cast<int64_t>(refusal.samples.size()), &options, &result,
                           nullptr, 0),
              refusal.code);
    EXPECT_NE(std::string(tolvm_last_error_message()).find(refusal.message), std::string::npos)
        << tolvm_last_error_message();
    EXPECT_EQ(tolvm_last_error_status(), refusal.status);
    EXPECT_EQ(result.samples, -7);  // untouched
  }
}

TEST(Pulses, WritesNoMoreTransitionsThanItsCapacity) {
  const Samples x = {0, 0, 10, 10, 0, 0, 10, 10, 0, 0};
  tolvm_transition transitions[3];
  transitions[2].polarity = 77;
  tolvm_pulse_result result;
  result.size = sizeof result;
  ASSERT_EQ(tolvm_pulses(x.data(), static_cast<int64_t>(x.size()), nullptr, &result, transitions, 2), TOLVM_OK);
  EXPECT_EQ(result.transition_count, 4);
  EXPECT_EQ(transitions[0].polarity, 1);
  EXPECT_EQ(transitions[1].polarity, -1);
  EXPECT_EQ(transitions[2].polarity, 77);
  EXPECT_EQ(tolvm_pulses(x.data(), static_cast<int64_t>(x.size()), nullptr, &result, nullptr, 1),
            TOLVM_ERROR_INVALID_ARGUMENT);
  result.size = 8;
  EXPECT_EQ(tolvm_pulses(x.data(), static_cast<int64_t>(x.size()), nullptr, &result, nullptr, 0),
            TOLVM_ERROR_INVALID_ARGUMENT);
}

}  // namespace
