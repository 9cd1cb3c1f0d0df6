// A record that holds a NaN or an infinity, at every measurement's entry point: refused by default
// naming the first such sample, let through under propagate, dropped under omit where no figure
// depends on the samples' positions, and omit refused where one does.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.hpp"
#include "tolvuxu_measure.h"
#include "tolvuxu_measure.hpp"

namespace {

namespace tm = tolvuxu::measure;
using tolvuxu::test::isNaN;
using tolvuxu::test::sameBits;

constexpr double kPi = 3.14159265358979323846;

// A sine of 64 samples, 13.3 cycles, with an offset, that every measurement takes when it is finite.
std::vector<double> tone() {
  std::vector<double> samples;
  for (int i = 0; i < 64; ++i) samples.push_back(0.5 + sin(2.0 * kPi * 13.3 * i / 64.0));
  return samples;
}

// The tone with a NaN at 2 and an infinity at 5, and the tone without those two samples.
std::vector<double> withNonFinite() {
  std::vector<double> samples = tone();
  samples[2] = NAN;
  samples[5] = INFINITY;
  return samples;
}
std::vector<double> finitePart() {
  std::vector<double> samples = tone();
  samples.erase(samples.begin() + 5);
  samples.erase(samples.begin() + 2);
  return samples;
}

std::vector<double> abscissae(size_t n) {
  std::vector<double> x;
  for (size_t i = 0; i < n; ++i) x.push_back(static_cast<double>(i));
  return x;
}

// What a call gives under a policy: done (TOLVM_OK), or the code and message it failed with.
struct Outcome {
  tolvm_error code;
  std::string message;
};
Outcome outcomeOf(const std::function<void()>& call) {
  try {
    call();
    return {TOLVM_OK, ""};
  } catch (const tm::Error& error) {
    return {error.code(), error.what()};
  }
}

using Call = std::function<void(const std::vector<double>&, tm::NanPolicy)>;

TEST(NanPolicy, EveryEntryPointUnderEveryPolicy) {
  const std::vector<double> x = abscissae(64);
  const struct {
    const char* name;
    Call call;
    tolvm_error propagate, omit;  // what each gives for the record with a NaN; raise refuses it
  } cases[] = {
      {"statistics",
       [](const std::vector<double>& s, tm::NanPolicy p) { tm::statistics(s, {100, {}, p}); },
       TOLVM_OK, TOLVM_OK},
      {"spectrum",
       [](const std::vector<double>& s, tm::NanPolicy p) {
         tm::SpectrumOptions options;
         options.nanPolicy = p;
         tm::findPeaks(s, options);
       },
       TOLVM_OK, TOLVM_ERROR_INVALID_ARGUMENT},
      {"sine test",
       [](const std::vector<double>& s, tm::NanPolicy p) {
         tm::SineOptions options;
         options.nanPolicy = p;
         tm::sineTest(s, options);
       },
       TOLVM_ERROR_INVALID_ARGUMENT, TOLVM_ERROR_INVALID_ARGUMENT},
      {"fit",
       [&](const std::vector<double>& s, tm::NanPolicy p) {
         tm::FitOptions options;
         options.nanPolicy = p;
         tm::fit(x, s, options);
       },
       TOLVM_OK, TOLVM_OK},
      {"sine fit",
       [](const std::vector<double>& s, tm::NanPolicy p) {
         tm::SineFitOptions options;
         options.nanPolicy = p;
         tm::sineFit(s, options);
       },
       TOLVM_ERROR_INVALID_ARGUMENT, TOLVM_ERROR_INVALID_ARGUMENT},
      {"pulses",
       [](const std::vector<double>& s, tm::NanPolicy p) {
         tm::PulseOptions options;
         options.nanPolicy = p;
         tm::pulses(s, options);
       },
       TOLVM_ERROR_INVALID_ARGUMENT, TOLVM_ERROR_INVALID_ARGUMENT},
      {"a transform's own call",
       [](const std::vector<double>& s, tm::NanPolicy p) { tm::applyNanPolicy(s, p, true, "realFFT"); },
       TOLVM_OK, TOLVM_ERROR_INVALID_ARGUMENT},
      {"a reduction's own call",
       [](const std::vector<double>& s, tm::NanPolicy p) { tm::applyNanPolicy(s, p); },
       TOLVM_OK, TOLVM_OK},
  };
  const std::vector<double> bad = withNonFinite();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Raise, the default, names the first of the two: the NaN at index 2.
    const Outcome raised = outcomeOf([&] { c.call(bad, tm::NanPolicy::kRaise); });
    EXPECT_EQ(TOLVM_ERROR_BAD_INPUT, raised.code);
    EXPECT_EQ(2, tolvm_last_error_sample());
    EXPECT_NE(std::string::npos, raised.message.find(c.name == std::string("fit") ? "y 2 is nan" : "sample 2 is nan"))
        << raised.message;
    const Outcome propagated = outcomeOf([&] { c.call(bad, tm::NanPolicy::kPropagate); });
    EXPECT_EQ(c.propagate, propagated.code) << propagated.message;
    const Outcome omitted = outcomeOf([&] { c.call(bad, tm::NanPolicy::kOmit); });
    EXPECT_EQ(c.omit, omitted.code) << omitted.message;
    if (c.omit != TOLVM_OK) {
      EXPECT_NE(std::string::npos, omitted.message.find("nan_policy omit is refused")) << omitted.message;
    }
    // The finite record is measured under every policy the entry point takes.
    EXPECT_EQ(TOLVM_OK, outcomeOf([&] { c.call(tone(), tm::NanPolicy::kRaise); }).code);
  }
}

TEST(NanPolicy, TheFirstNonFiniteSampleIsNamed) {
  const struct {
    std::vector<double> samples;
    int64_t first;
    const char* message;
  } cases[] = {
      {{1, 2, 3}, -1, nullptr},
      {{-INFINITY, NAN}, 0, "sample 0 is -inf, not a finite number"},
      {{1, 2, 3, INFINITY}, 3, "sample 3 is inf, not a finite number"},
      {{1, NAN, NAN}, 1, "sample 1 is nan, not a finite number"},
  };
  for (const auto& c : cases) {
    const std::optional<int64_t> first = tm::firstNonFinite(c.samples);
    EXPECT_EQ(c.first, first.value_or(-1));
    const Outcome outcome = outcomeOf([&] { tm::statistics(c.samples); });
    if (c.message == nullptr) {
      EXPECT_EQ(TOLVM_OK, outcome.code);
    } else {
      EXPECT_NE(std::string::npos, outcome.message.find(c.message)) << outcome.message;
    }
  }
  // Of a fit's points, the first row with either coordinate not finite, its x before its y.
  const std::vector<double> x = {0, 1, NAN, 3}, y = {0, NAN, 2, 3};
  EXPECT_NE(std::string::npos, outcomeOf([&] { tm::fit(x, y); }).message.find("y 1 is nan"));
  const std::vector<double> y2 = {0, 1, NAN, 3};
  EXPECT_NE(std::string::npos, outcomeOf([&] { tm::fit(x, y2); }).message.find("x 2 is nan"));
}

// The reported cases: a NaN that the histogram counts in its first bin gave finite state levels, and
// a stats run of 1 nan 2 3 a duty cycle of 0.75 beside a NaN mean.
TEST(NanPolicy, StatisticsRefuseByDefaultAndOmitIsTheFinitePartsFigures) {
  const std::vector<double> levels = {0, 1, NAN, 0, 1};
  const Outcome refused = outcomeOf([&] { tm::statistics(levels, {10, {}}); });
  EXPECT_EQ(TOLVM_ERROR_BAD_INPUT, refused.code);
  EXPECT_NE(std::string::npos, refused.message.find("sample 2 is nan")) << refused.message;
  EXPECT_EQ(TOLVM_ERROR_BAD_INPUT, outcomeOf([&] { tm::statistics(std::vector<double>{1, NAN, 2, 3}); }).code);

  // Propagate keeps the core's defined results: a NaN mean.
  const tm::Statistics propagated = tm::statistics(levels, {10, {}, tm::NanPolicy::kPropagate});
  EXPECT_TRUE(isNaN(propagated.mean));

  // Omit: every figure that does not depend on positions has the bits of the finite samples' own,
  // and the Hanning window's DC and AC levels, which do, are NaN.
  const std::vector<double> bad = withNonFinite(), kept = finitePart();
  const tm::Statistics omitted = tm::statistics(bad, {100, {}, tm::NanPolicy::kOmit});
  const tm::Statistics direct = tm::statistics(kept);
  EXPECT_EQ(62, omitted.samples);
  for (auto [a, b] : {std::pair{direct.mean, omitted.mean}, {direct.deviation, omitted.deviation},
                      {direct.low, omitted.low}, {direct.high, omitted.high}, {direct.dutyCycle, omitted.dutyCycle},
                      {direct.meanUncertainty, omitted.meanUncertainty}}) {
    EXPECT_TRUE(sameBits(a, b));
  }
  EXPECT_TRUE(isNaN(omitted.dc));
  EXPECT_TRUE(isNaN(omitted.ac));
  // Everything dropped leaves nothing to measure.
  const Outcome none = outcomeOf([&] { tm::statistics(std::vector<double>{NAN, INFINITY}, {100, {}, tm::NanPolicy::kOmit}); });
  EXPECT_EQ(TOLVM_ERROR_BAD_INPUT, none.code);
  EXPECT_NE(std::string::npos, none.message.find("every one of the 2 samples is a NaN or an infinity")) << none.message;
}

TEST(NanPolicy, AFitUnderOmitDropsThePointsAndKeepsTheRows) {
  const std::vector<double> x = {0, 1, 2, 3, 4}, y = {1, 3, NAN, 7, 10};
  tm::FitOptions options;
  options.points = true;
  options.nanPolicy = tm::NanPolicy::kOmit;
  const tm::Fit omitted = tm::fit(x, y, options);
  tm::FitOptions plain;
  plain.points = true;
  const tm::Fit direct = tm::fit(std::vector<double>{0, 1, 3, 4}, std::vector<double>{1, 3, 7, 10}, plain);
  EXPECT_EQ(4, omitted.points);
  EXPECT_TRUE(sameBits(direct.slope, omitted.slope));
  EXPECT_TRUE(sameBits(direct.intercept, omitted.intercept));
  EXPECT_TRUE(sameBits(direct.rSquared, omitted.rSquared));
  ASSERT_EQ(5u, omitted.residuals.size());
  const size_t rows[] = {0, 1, 3, 4};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_TRUE(sameBits(direct.residuals[k], omitted.residuals[rows[k]]));
    EXPECT_TRUE(sameBits(direct.fitted[k], omitted.fitted[rows[k]]));
  }
  EXPECT_TRUE(isNaN(omitted.residuals[2]));
  EXPECT_TRUE(isNaN(omitted.fitted[2]));
}

// A caller built before the field, whose options end before nan_policy, gets the default: a record
// with a NaN is now refused where it was measured before.
TEST(NanPolicy, OptionsOfTheFirstVersionGetRaise) {
  const std::vector<double> samples = {1, NAN, 2, 3};
  tolvm_statistics_options options;
  tolvm_statistics_options_init(&options);
  options.nan_policy = TOLVM_NAN_PROPAGATE;
  options.size = offsetof(tolvm_statistics_options, nan_policy);
  tolvm_statistics_result result{};
  result.size = sizeof result;
  EXPECT_EQ(TOLVM_ERROR_BAD_INPUT, tolvm_statistics(samples.data(), 4, &options, &result));
  options.size = sizeof options;
  EXPECT_EQ(TOLVM_OK, tolvm_statistics(samples.data(), 4, &options, &result));
  options.nan_policy = 3;
  EXPECT_EQ(TOLVM_ERROR_INVALID_ARGUMENT, tolvm_statistics(samples.data(), 4, &options, &result));
  EXPECT_EQ(-1, tolvm_last_error_sample());
  EXPECT_NE(std::string::npos, std::string(tolvm_last_error_message()).find("nan_policy is 3"));
}

TEST(NanPolicy, TheRuleForACallersOwnCall) {
  const std::vector<double> bad = withNonFinite();
  const std::vector<double> kept = tm::applyNanPolicy(bad, tm::NanPolicy::kOmit);
  const std::vector<double> expected = finitePart();
  ASSERT_EQ(expected.size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(sameBits(expected[i], kept[i]));
  EXPECT_EQ(64u, tm::applyNanPolicy(bad, tm::NanPolicy::kPropagate, true).size());
  const Outcome refused = outcomeOf([&] { tm::applyNanPolicy(bad, tm::NanPolicy::kOmit, true, "realFFT"); });
  EXPECT_NE(std::string::npos, refused.message.find("realFFT: nan_policy omit is refused")) << refused.message;
  EXPECT_EQ(-1, tolvm_first_non_finite(nullptr, 3));
}

}  // namespace
