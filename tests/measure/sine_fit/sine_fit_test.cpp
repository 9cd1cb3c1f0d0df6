// The sine fit: closed-form sines recovered to near rounding by both fits, coherent and not; ideal
// quantised sines whose residual is q / sqrt 12 and whose ENOB by the fit agrees with the spectral
// method's; a long-double fit of a noisy record; its bits on one record; and its refusals at the C
// boundary.
#include <gtest/gtest.h>
#include <math.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

namespace tm = tolvuxu::measure;

using Samples = std::vector<double>;

// amplitude cos(2 pi f n + phase) + offset, computed in long double and rounded once.
Samples sine(int64_t n, long double f, long double amplitude, long double phase, long double offset) {
  Samples samples(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * f * static_cast<long double>(i) + phase;
    samples[static_cast<size_t>(i)] = static_cast<double>(amplitude * std::cos(angle) + offset);
  }
  return samples;
}

// A deterministic pseudo-random value in -1/2 .. 1/2 (a linear congruential generator's top bits).
double noise(uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
}

struct Exact {
  const char* name;
  int64_t n;
  double f;
  double amplitude, phase, offset;
};

// Coherent and not, low and near Nyquist, short and long, each by the three-parameter fit at its
// frequency and by the four-parameter fit, which must find the frequency too.
TEST(SineFit, RecoversAClosedFormSineByBothFits) {
  const Exact cases[] = {
      {"coherent", 4096, 127.0 / 4096.0, 0.9, 0.7, 0.01},
      {"not coherent", 1000, 0.1234567, 3.5, -2.0, -1.25},
      {"low frequency, few cycles", 500, 5.3 / 500.0, 1.0, 0.3, 0.5},
      {"near Nyquist", 777, 0.4711, 2.0, 2.9, 0.0},
      {"short record", 12, 0.21, 1.0, -0.4, 0.25},
  };
  for (const Exact& c : cases) {
    SCOPED_TRACE(c.name);
    const Samples y = sine(c.n, c.f, c.amplitude, c.phase, c.offset);
    for (const bool known : {true, false}) {
      SCOPED_TRACE(known ? "three-parameter" : "four-parameter");
      tm::SineFitOptions options;
      if (known) options.frequency = c.f;
      const tm::SineFit fit = tm::sineFit(y, options);
      EXPECT_EQ(fit.fourParameter, !known);
      EXPECT_EQ(fit.samples, c.n);
      EXPECT_NEAR(fit.frequency, c.f, 1e-13 * c.f);
      EXPECT_NEAR(fit.amplitude, c.amplitude, 1e-12 * c.amplitude);
      EXPECT_NEAR(fit.offset, c.offset, 1e-12 * c.amplitude);
      EXPECT_NEAR(fit.phase, c.phase, 1e-11);
      EXPECT_NEAR(fit.a, c.amplitude * std::cos(c.phase), 1e-12 * c.amplitude);
      EXPECT_NEAR(fit.b, -c.amplitude * std::sin(c.phase), 1e-12 * c.amplitude);
      // What is left is the rounding of the samples and of the angles w n, some ulps of 2 pi f n.
      EXPECT_LT(fit.residualRms, 1e-13 * c.amplitude);
      EXPECT_EQ(fit.iterations == 0, known);
    }
  }
}

TEST(SineFit, TakesTheFrequencyInHertzBesideARate) {
  const Samples y = sine(1000, 0.1234567, 1.0, 0.2, 0.0);
  tm::SineFitOptions options;
  options.sampleRate = 48000.0;
  options.frequency = 0.1234567 * 48000.0;
  const tm::SineFit inHertz = tm::sineFit(y, options);
  EXPECT_NEAR(inHertz.frequency, 0.1234567, 1e-15);
  EXPECT_SAME_BITS(inHertz.frequency * 48000.0, inHertz.frequencyHz);
  EXPECT_NEAR(inHertz.amplitude, 1.0, 1e-12);
  // The four-parameter fit gives Hz too; without a rate, none.
  options.frequency.reset();
  EXPECT_NEAR(tm::sineFit(y, options).frequencyHz, 0.1234567 * 48000.0, 1e-8);
  EXPECT_TRUE(std::isnan(tm::sineFit(y).frequencyHz));
}

// An ideal B-bit quantiser over -1 .. 1 (step q = 2^(1 - B), rounding to the nearest step) of a sine
// just below full scale.
Samples quantised(int bits, int64_t n, double f, double phase) {
  const double q = std::ldexp(1.0, 1 - bits);
  Samples y = sine(n, f, 1.0 - q, phase, 0.0);
  for (double& v : y) v = q * std::nearbyint(v / q);
  return y;
}

// The residual of an ideal quantiser is q / sqrt 12 rms, so the fit's ENOB re full scale is B and re
// the fitted amplitude just below it; on coherent records it agrees with the spectral method's ENOB
// through no window within 0.1 bit.
TEST(SineFit, EnobOfAnIdealQuantiserAgreesWithTheSpectralMethod) {
  for (int bits = 8; bits <= 16; ++bits) {
    SCOPED_TRACE(bits);
    const double q = std::ldexp(1.0, 1 - bits);
    const Samples y = quantised(bits, 4096, 1021.0 / 4096.0, 0.3);
    tm::SineFitOptions options;
    options.fullScale = true;
    const tm::SineFit fit = tm::sineFit(y, options);
    EXPECT_NEAR(fit.residualRms / (q / std::sqrt(12.0)), 1.0, 0.03);
    EXPECT_NEAR(fit.enobFullScale, bits, 0.05);
    EXPECT_NEAR(fit.enob, fit.enobFullScale + std::log2(fit.amplitude), 1e-12);
    EXPECT_NEAR(fit.frequency, 1021.0 / 4096.0, 1e-7);

    tm::SineOptions spectral;
    spectral.window = tm::Window::kNone;
    EXPECT_NEAR(fit.enob, tm::sineTest(y, spectral).enob, 0.1);
  }
  // Not coherent, and not a power of two: the four-parameter fit needs neither.
  const Samples y = quantised(12, 3000, 0.0712345, 1.1);
  tm::SineFitOptions options;
  options.fullScaleRange = 2.0;
  EXPECT_NEAR(tm::sineFit(y, options).enobFullScale, 12.0, 0.05);
  // A range of its own takes the place of full scale's: a quarter of it is two bits fewer.
  options.fullScale = true;
  options.fullScaleRange = 0.5;
  EXPECT_NEAR(tm::sineFit(y, options).enobFullScale, 10.0, 0.05);
}

// The three-parameter fit of a noisy record against the normal equations solved in long double.
TEST(SineFit, ThreeParameterFitAgreesWithALongDoubleSolve) {
  const int64_t n = 2000;
  const double f = 0.0371;
  Samples y = sine(n, f, 1.7, 0.9, 0.4);
  uint64_t state = 7;
  for (double& v : y) v += 0.2 * noise(state);

  long double m[3][4] = {};
  for (int64_t i = 0; i < n; ++i) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * f * static_cast<long double>(i);
    const long double row[4] = {std::cos(angle), std::sin(angle), 1.0L, y[static_cast<size_t>(i)]};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) m[r][c] += row[r] * row[c];
    }
  }
  for (int p = 0; p < 3; ++p) {
    for (int r = p + 1; r < 3; ++r) {
      const long double k = m[r][p] / m[p][p];
      for (int c = p; c < 4; ++c) m[r][c] -= k * m[p][c];
    }
  }
  long double x[3];
  for (int r = 2; r >= 0; --r) {
    long double sum = m[r][3];
    for (int c = r + 1; c < 3; ++c) sum -= m[r][c] * x[c];
    x[r] = sum / m[r][r];
  }

  tm::SineFitOptions options;
  options.frequency = f;
  options.residuals = true;
  const tm::SineFit fit = tm::sineFit(y, options);
  EXPECT_NEAR(fit.a, static_cast<double>(x[0]), 1e-13);
  EXPECT_NEAR(fit.b, static_cast<double>(x[1]), 1e-13);
  EXPECT_NEAR(fit.offset, static_cast<double>(x[2]), 1e-13);
  // The residuals are the samples less the fitted sine, and their RMS is the figure's.
  long double squares = 0.0L;
  for (int64_t i = 0; i < n; ++i) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * f * static_cast<long double>(i);
    const long double r = y[static_cast<size_t>(i)] - (x[0] * std::cos(angle) + x[1] * std::sin(angle) + x[2]);
    EXPECT_NEAR(fit.residuals[static_cast<size_t>(i)], static_cast<double>(r), 1e-12);
    squares += r * r;
  }
  EXPECT_NEAR(fit.residualRms, static_cast<double>(std::sqrt(squares / n)), 1e-14);
  // Uniform noise of width 0.2 is 0.2 / sqrt 12 rms.
  EXPECT_NEAR(fit.residualRms, 0.2 / std::sqrt(12.0), 0.003);
}

// The figures' bits on one small record of integers, which every build must reproduce.
TEST(SineFit, HasTheSameBitsOnEveryBuild) {
  const Samples y = {3, 9, 10, 5, -2, -8, -10, -6, 1, 7, 10, 7, 0, -7, -10, -7, 1, 7, 10, 6};
  const tm::SineFit fit = tm::sineFit(y);
  EXPECT_EQ(fit.iterations, 5);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.f682ebe491fafp-4, fit.frequency);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.3c5cfd9b29b63p+3, fit.amplitude);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(-0x1.51d5b3b3fb1d2p+0, fit.phase);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.96d562c1d8dcp-5, fit.offset);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.003323aa163adp-1, fit.residualRms);
  tm::SineFitOptions known;
  known.frequency = 0.125;
  const tm::SineFit three = tm::sineFit(y, known);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.30a5e5462ae2p+0, three.a);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.3bbf4d8f55fdcp+3, three.b);
  EXPECT_SAME_BITS_WHERE_TRIG_AGREES(0x1.87ee2dab7b09p-1, three.residualRms);
}

// ---- The C boundary ------------------------------------------------------------------------------

void expectFailure(tolvm_error code, tolvm_error expected, const std::string& message) {
  EXPECT_EQ(code, expected) << tolvm_error_name(code) << ": " << tolvm_last_error_message();
  EXPECT_NE(std::string(tolvm_last_error_message()).find(message), std::string::npos) << tolvm_last_error_message();
}

TEST(SineFitInterface, RefusesWhatItCannotFitAndWritesNothing) {
  const Samples tone = sine(64, 0.1, 1.0, 0.0, 0.0);
  Samples withNan = tone;
  withNan[17] = NAN;
  Samples withInf = tone;
  withInf[3] = -INFINITY;
  const Samples flat(64, 0.5);
  struct Case {
    const char* what;
    Samples samples;
    double frequency;
    double rate;
    tolvm_error code;
    const char* message;
  };
  const Case cases[] = {
      {"3 samples, three-parameter", Samples(tone.begin(), tone.begin() + 3), 0.1, NAN, TOLVM_ERROR_BAD_INPUT,
       "the three-parameter sine fit takes 4 samples or more, not 3"},
      {"4 samples, four-parameter", Samples(tone.begin(), tone.begin() + 4), NAN, NAN, TOLVM_ERROR_BAD_INPUT,
       "the four-parameter sine fit takes 5 samples or more, not 4"},
      {"a NaN", withNan, 0.1, NAN, TOLVM_ERROR_BAD_INPUT, "sample 17 is nan, not a finite number"},
      {"an infinity", withInf, NAN, NAN, TOLVM_ERROR_BAD_INPUT, "sample 3 is -inf, not a finite number"},
      {"no tone", flat, NAN, NAN, TOLVM_ERROR_BAD_INPUT, "no tone for the sine fit: every sample is 0.5"},
      {"frequency 0", tone, 0.0, NAN, TOLVM_ERROR_INVALID_ARGUMENT,
       "options->frequency is 0 cycles a sample, not above 0 and below the Nyquist frequency 0.5 cycles a sample"},
      {"frequency at Nyquist", tone, 500.0, 1000.0, TOLVM_ERROR_INVALID_ARGUMENT,
       "options->frequency is 500 Hz, not above 0 and below the Nyquist frequency 500 Hz"},
      {"frequency negative", tone, -0.1, NAN, TOLVM_ERROR_INVALID_ARGUMENT, "options->frequency is -0.1 cycles a sample"},
      {"rate 0", tone, NAN, 0.0, TOLVM_ERROR_INVALID_ARGUMENT, "options->sample_rate is neither NaN nor finite above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tolvm_sine_fit_options options;
    tolvm_sine_fit_options_init(&options);
    options.frequency = c.frequency;
    options.sample_rate = c.rate;
    tolvm_sine_fit_result result{};
    result.size = sizeof result;
    result.amplitude = 42.0;
    Samples residuals(c.samples.size(), 42.0);
    expectFailure(tolvm_sine_fit(c.samples.data(), static_cast<int64_t>(c.samples.size()), &options, &result, residuals.data()),
                  c.code, c.message);
    EXPECT_EQ(result.amplitude, 42.0);
    for (const double r : residuals) EXPECT_EQ(r, 42.0);
  }
}

TEST(SineFitInterface, RefusesBadOptionsAndStructs) {
  const Samples tone = sine(64, 0.1, 1.0, 0.0, 0.0);
  tolvm_sine_fit_result result{};
  result.size = sizeof result;
  const auto with = [&](void (*change)(tolvm_sine_fit_options&)) {
    tolvm_sine_fit_options options;
    tolvm_sine_fit_options_init(&options);
    change(options);
    return tolvm_sine_fit(tone.data(), 64, &options, &result, nullptr);
  };
  expectFailure(with([](tolvm_sine_fit_options& o) { o.max_iterations = 0; }), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->max_iterations is 0, not 1 or more");
  expectFailure(with([](tolvm_sine_fit_options& o) { o.tolerance = 0.0; }), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->tolerance is not finite above 0");
  expectFailure(with([](tolvm_sine_fit_options& o) { o.full_scale_range = -2.0; }), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->full_scale_range is neither NaN nor finite above 0");
  expectFailure(with([](tolvm_sine_fit_options& o) { o.full_scale = 2; }), TOLVM_ERROR_INVALID_ARGUMENT,
                "options->full_scale is neither 0 nor 1");
  expectFailure(with([](tolvm_sine_fit_options& o) { o.size = 8; }), TOLVM_ERROR_INVALID_ARGUMENT, "options->size is 8");
  expectFailure(tolvm_sine_fit(tone.data(), 64, nullptr, nullptr, nullptr), TOLVM_ERROR_INVALID_ARGUMENT,
                "tolvm_sine_fit: result is null");
  expectFailure(tolvm_sine_fit(nullptr, 64, nullptr, &result, nullptr), TOLVM_ERROR_INVALID_ARGUMENT, "samples is null");
  expectFailure(tolvm_sine_fit(tone.data(), -1, nullptr, &result, nullptr), TOLVM_ERROR_INVALID_ARGUMENT, "count is negative");
  // A fit that needs more steps than it is allowed names its last step.
  expectFailure(with([](tolvm_sine_fit_options& o) { o.max_iterations = 1; o.tolerance = 1e-300; }), TOLVM_ERROR_BAD_INPUT,
                "the four-parameter sine fit did not converge in 1 step: the last moved the frequency by");
  // Null options are the defaults: the four-parameter fit.
  ASSERT_EQ(tolvm_sine_fit(tone.data(), 64, nullptr, &result, nullptr), TOLVM_OK);
  EXPECT_EQ(result.four_parameter, 1);
  EXPECT_NEAR(result.frequency, 0.1, 1e-14);
  EXPECT_TRUE(std::isnan(result.enob_full_scale));
}

}  // namespace
