// The caller's floating-point mode: every entry point that computes gives in a directed rounding, with
// flush-to-zero and denormals-are-zero set (what a program linked with -ffast-math runs in), or with
// exceptions unmasked (a debugging setting), the bits it gives in the default mode, without a trap, and
// hands the caller's mode back: MXCSR's control bits, the x87 control word (whose rounding reaches
// mingw-w64's sine and cosine, and whose masks its traps) and every sticky flag, the caller's and those
// the call raised.
#include <gtest/gtest.h>
#include <fenv.h>
#include <float.h>
#include <math.h>
#include <stdint.h>
#include <xmmintrin.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "support/random_samples.h"
#include "tolvuxu.h"

namespace {

using tolvuxu::test::sameBits;

constexpr uint32_t kDefaultMxcsr = 0x1F80u;  // round to nearest, every exception masked, no flag
constexpr uint32_t kMxcsrFlags = 0x003Fu;
constexpr uint32_t kOverflowFlag = 0x0008u;  // a flag of the caller's that no call here clears
constexpr uint32_t kAllExceptions = 0x3Fu;   // invalid, denormal, divide-by-zero, overflow, underflow, inexact
constexpr uint32_t kUnderflow = 0x10u, kInexact = 0x20u;
// feenableexcept(FE_ALL_EXCEPT & ~FE_INEXACT): all but inexact and (outside FE_ALL_EXCEPT) denormal.
constexpr uint32_t kDebuggingSet = 0x1Du;

struct CallerMode {
  const char* label;
  uint32_t mxcsrBits;  // rounding 13-14, flush-to-zero 15, denormals-are-zero 6
  uint16_t x87Bits;    // rounding 10-11
  uint32_t unmasked;   // exceptions (bits 0-5) whose masks are cleared in MXCSR and the x87 unit alike
  bool byCRuntime;     // unmasked by the C runtime's own call rather than by writing the registers
};

const CallerMode kCallerModes[] = {
    {"upward", 0x4000u, 0x0800u, 0, false},
    {"downward", 0x2000u, 0x0400u, 0, false},
    {"toward zero", 0x6000u, 0x0C00u, 0, false},
    {"flush-to-zero", 0x8000u, 0, 0, false},
    {"denormals-are-zero", 0x0040u, 0, 0, false},
    {"flush-to-zero and denormals-are-zero", 0x8040u, 0, 0, false},
    {"upward with flush-to-zero and denormals-are-zero", 0xC040u, 0x0800u, 0, false},
    // Directed rounding in the x87 unit alone, where only the C runtime's sine and cosine meet it.
    {"x87 upward", 0, 0x0800u, 0, false},
    {"x87 toward zero", 0, 0x0C00u, 0, false},
    {"every exception but inexact unmasked by the C runtime", 0, 0, kDebuggingSet, true},
    {"every exception unmasked", 0, 0, kAllExceptions, false},
    {"underflow unmasked", 0, 0, kUnderflow, false},
    {"inexact unmasked", 0, 0, kInexact, false},
    {"downward with flush-to-zero, denormals-are-zero and every exception unmasked", 0xA040u, 0x0400u,
     kAllExceptions, false},
};

uint16_t x87ControlWord() {
  uint16_t word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

uint16_t x87StatusFlags() {
  uint16_t word;
  __asm__ volatile("fnstsw %0" : "=m"(word));
  return static_cast<uint16_t>(word & 0x3Fu);
}

void setX87ControlWord(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

// Clears the x87 unit's flags, which would trap at its next instruction under a cleared mask.
void clearX87Flags() { __asm__ volatile("fnclex"); }

// The x87 control word as the process started, with round-to-nearest.
const uint16_t kDefaultX87 = static_cast<uint16_t>(x87ControlWord() & ~0x0C00u);

// Unmasks `exceptions` (bits 0-5 of MXCSR's flags) as a program would, through the C runtime.
void unmaskByCRuntime(uint32_t exceptions) {
#if defined(_WIN32)
  unsigned int masks = 0;
  unsigned int cleared = 0;
  if (exceptions & 0x01u) cleared |= _EM_INVALID;
  if (exceptions & 0x02u) cleared |= _EM_DENORMAL;
  if (exceptions & 0x04u) cleared |= _EM_ZERODIVIDE;
  if (exceptions & 0x08u) cleared |= _EM_OVERFLOW;
  if (exceptions & 0x10u) cleared |= _EM_UNDERFLOW;
  if (exceptions & 0x20u) cleared |= _EM_INEXACT;
  ASSERT_EQ(_controlfp_s(&masks, _MCW_EM & ~cleared, _MCW_EM), 0);
#else
  ASSERT_EQ(exceptions, kDebuggingSet);
  ASSERT_NE(feenableexcept(FE_ALL_EXCEPT & ~FE_INEXACT), -1);
#endif
}

// Every flag raised in either unit, the caller's overflow flag included, over the calls of one row.
uint32_t gFlagsRaised = 0;

// Runs `call` (which calls the library and nothing else) in the caller's mode, with one flag of the
// caller's raised, then returns to the default mode; checks that the call gave the mode back, and
// gathers the flags that stood after it in gFlagsRaised.
void inCallerMode(const CallerMode& mode, const std::function<void()>& call) {
  const uint32_t unmaskedNow = mode.byCRuntime ? 0 : mode.unmasked;
  clearX87Flags();
  setX87ControlWord(static_cast<uint16_t>((kDefaultX87 | mode.x87Bits) & ~unmaskedNow));
  _mm_setcsr(((kDefaultMxcsr | mode.mxcsrBits) & ~(unmaskedNow << 7)) | kOverflowFlag);
  if (mode.byCRuntime) {
    unmaskByCRuntime(mode.unmasked);
    // Windows' _controlfp_s clears the flags it finds.
    _mm_setcsr(_mm_getcsr() | kOverflowFlag);
  }
  const uint32_t mxcsr = _mm_getcsr();
  const uint16_t x87 = x87ControlWord();
  call();
  // The caller's next x87 instruction, which traps on any x87 flag the call left under a cleared mask.
  __asm__ volatile("fwait");
  const uint32_t mxcsrAfter = _mm_getcsr();
  const uint16_t x87After = x87ControlWord();
  const uint32_t flagsAfter = (mxcsrAfter | x87StatusFlags()) & kMxcsrFlags;
  clearX87Flags();
  setX87ControlWord(kDefaultX87);
  _mm_setcsr(kDefaultMxcsr);
  gFlagsRaised |= flagsAfter;
  EXPECT_EQ(mxcsrAfter & ~kMxcsrFlags, mxcsr & ~kMxcsrFlags) << "MXCSR's control bits not given back";
  EXPECT_EQ(mxcsrAfter & kOverflowFlag, kOverflowFlag) << "the caller's flag cleared";
  EXPECT_EQ(x87After, x87) << "the x87 control word not given back";
}

const CallerMode kDefaultMode = {"default", 0, 0, 0, false};

// Samples of 53 significant bits, whose every sum and product rounds; subnormal samples, which
// denormals-are-zero takes for zero; and tiny ones, whose squares and products are subnormal, which
// flush-to-zero takes for zero. 61 of them, so that no count divides exactly.
std::vector<double> roundingSamples() { return tolvuxu::test::randomSamples(61, 14, -2.0, 2.0); }

std::vector<double> tinySamples() {
  std::vector<double> samples = roundingSamples();
  for (double& sample : samples) sample = sample * 0x1p-530;
  return samples;
}

std::vector<double> subnormalSamples() {
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<int64_t> multiple(1, int64_t{1} << 40);
  std::vector<double> samples(61);
  for (double& sample : samples) sample = static_cast<double>(multiple(generator)) * 0x1p-1074;
  return samples;
}

// Every output of one entry point on `samples`, the status last, computed in `mode`.
using EntryCall = std::function<std::vector<double>(const std::vector<double>& samples, const CallerMode& mode)>;

struct EntryPointCase {
  const char* entryPoint;
  EntryCall call;
};

std::vector<double> withStatus(std::vector<double> outputs, int32_t status) {
  outputs.push_back(status);
  return outputs;
}

// x = 0, 1/8, 2/8, ...: exact, so that the fits' sums of x round as little as their y do.
std::vector<double> abscissae(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i) * 0.125;
  return x;
}

const EntryPointCase kEntryPoints[] = {
    {"nTOLVUX100_doubleMean",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double mean = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_doubleMean(samples.data(), 61, &mean, &status); });
       return withStatus({mean}, status);
     }},
    {"nTOLVUX100_int32Mean",
     [](const std::vector<double>&, const CallerMode& mode) {
       // Integers whose sums are exact but whose quotients round, some up and some down to nearest.
       std::vector<int32_t> integers(61);
       for (size_t i = 0; i < integers.size(); ++i) integers[i] = static_cast<int32_t>(i * 7919 % 10007) - 5000;
       std::vector<double> means;
       int32_t status = 0;
       for (uint32_t count : {61u, 59u, 57u, 53u, 47u}) {
         double mean = 0.0;
         inCallerMode(mode, [&] { nTOLVUX100_int32Mean(integers.data(), count, &mean, &status); });
         means.push_back(mean);
       }
       return withStatus(means, status);
     }},
    {"nTOLVUX100_populationStandardDeviation",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double deviation = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_populationStandardDeviation(samples.data(), 61, &deviation, &status); });
       return withStatus({deviation}, status);
     }},
    {"nTOLVUX100_doubleDutyCycleWithThreshold",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       // Thresholds among the samples (subnormal ones for subnormal samples), whose quotients round
       // some up and some down to nearest.
       std::vector<double> duties;
       int32_t status = 0;
       for (size_t k = 0; k < 5; ++k) {
         double duty = 0.0;
         const double threshold = samples[k];
         inCallerMode(mode,
                      [&] { nTOLVUX100_doubleDutyCycleWithThreshold(samples.data(), threshold, 61, &duty, &status); });
         duties.push_back(duty);
       }
       return withStatus(duties, status);
     }},
    {"nTOLVUX100_findStateHisto",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<int32_t> histogram(7);
       double high = 0.0, low = 0.0, amplitude = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] {
         nTOLVUX100_findStateHisto(samples.data(), 61, 7, histogram.data(), &high, &low, &amplitude, &status);
       });
       std::vector<double> outputs = {high, low, amplitude};
       outputs.insert(outputs.end(), histogram.begin(), histogram.end());
       return withStatus(outputs, status);
     }},
    {"nTOLVUX100_genCosWin",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const double coefficients[] = {0.35875, 0.48829, 0.14128, 0.01168};
       std::vector<double> data = samples;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_genCosWin(data.data(), 61, coefficients, 4, &status); });
       return withStatus(data, status);
     }},
    {"nTOLVUX100_hanning",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data = samples;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_hanning(data.data(), 61, &status); });
       return withStatus(data, status);
     }},
    {"tolvHanning",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data = samples;
       inCallerMode(mode, [&] { tolvHanning(data.data(), 61); });
       return data;
     }},
    {"nTOLVUX100_estimateDC",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double dc = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_estimateDC(samples.data(), 61, &dc, &status); });
       return withStatus({dc}, status);
     }},
    {"nTOLVUX100_estimateACDC",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double ac = 0.0, dc = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_estimateACDC(samples.data(), 61, &ac, &dc, &status); });
       return withStatus({ac, dc}, status);
     }},
    {"nTOLVUX100_realFFT",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data(samples.begin(), samples.begin() + 32);
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_realFFT(data.data(), 32, 5, &status); });
       return withStatus(data, status);
     }},
    {"nTOLVUX100_computeSpectrum",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data(samples.begin(), samples.begin() + 32);
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_computeSpectrum(data.data(), 32, &status); });
       return withStatus(data, status);
     }},
    {"nTOLVUX100_computeSpectrum of one sample",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       // Squares that round (some up and some down to nearest), subnormal for subnormal samples.
       std::vector<double> data = {samples[1] * 0x1p+500, samples[2] * 0x1p+500, samples[3] * 0x1p+500};
       int32_t status = 0;
       inCallerMode(mode, [&] {
         for (double& sample : data) nTOLVUX100_computeSpectrum(&sample, 1, &status);
       });
       return withStatus(data, status);
     }},
    {"nTOLVUX100_linearFitCoefFor",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const std::vector<double> x = abscissae(61);
       double slope = 0.0, intercept = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_linearFitCoefFor(x.data(), samples.data(), 61, &slope, &intercept, &status); });
       return withStatus({slope, intercept}, status);
     }},
    {"nTOLVUX100_polyfit",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const std::vector<double> x = abscissae(61);
       std::vector<double> coefficients(3);
       int32_t status = 0;
       inCallerMode(mode, [&] { nTOLVUX100_polyfit(x.data(), samples.data(), 61, coefficients.data(), 2, &status); });
       return withStatus(coefficients, status);
     }},
    // The forms without a status argument, each its own entry point.
    {"tolvDoubleMean",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double mean = 0.0;
       inCallerMode(mode, [&] { tolvDoubleMean(samples.data(), 61, &mean); });
       return std::vector<double>{mean};
     }},
    {"tolvSignedLongMean",
     [](const std::vector<double>&, const CallerMode& mode) {
       std::vector<int32_t> integers(61);
       for (size_t i = 0; i < integers.size(); ++i) integers[i] = static_cast<int32_t>(i * 7919 % 10007) - 5000;
       double mean = 0.0;
       inCallerMode(mode, [&] { tolvSignedLongMean(integers.data(), 59, &mean); });
       return std::vector<double>{mean};
     }},
    {"tolvPopulationStandardDeviation",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double deviation = 0.0;
       inCallerMode(mode, [&] { tolvPopulationStandardDeviation(samples.data(), 61, &deviation); });
       return std::vector<double>{deviation};
     }},
    {"tolvDoubleDutyCycleWithThreshold",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double duty = 0.0;
       const double threshold = samples[3];
       inCallerMode(mode, [&] { tolvDoubleDutyCycleWithThreshold(samples.data(), threshold, 61, &duty); });
       return std::vector<double>{duty};
     }},
    {"tolvFindStateHisto",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<int32_t> histogram(7);
       double high = 0.0, low = 0.0, amplitude = 0.0;
       int32_t status = 0;
       inCallerMode(mode, [&] {
         status = tolvFindStateHisto(samples.data(), 61, 7, histogram.data(), &high, &low, &amplitude);
       });
       std::vector<double> outputs = {high, low, amplitude};
       outputs.insert(outputs.end(), histogram.begin(), histogram.end());
       return withStatus(outputs, status);
     }},
    {"tolvGenCosWin",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const double coefficients[] = {0.35875, 0.48829, 0.14128, 0.01168};
       std::vector<double> data = samples;
       inCallerMode(mode, [&] { tolvGenCosWin(data.data(), 61, coefficients, 4); });
       return data;
     }},
    {"estimateDC",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double dc = 0.0;
       inCallerMode(mode, [&] { estimateDC(samples.data(), 61, &dc); });
       return std::vector<double>{dc};
     }},
    {"estimateACDC",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       double ac = 0.0, dc = 0.0;
       inCallerMode(mode, [&] { estimateACDC(samples.data(), 61, &ac, &dc); });
       return std::vector<double>{ac, dc};
     }},
    {"realFFT",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data(samples.begin(), samples.begin() + 32);
       inCallerMode(mode, [&] { realFFT(data.data(), 32, 5); });
       return data;
     }},
    {"computeSpectrum",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       std::vector<double> data(samples.begin(), samples.begin() + 32);
       inCallerMode(mode, [&] { computeSpectrum(data.data(), 32); });
       return data;
     }},
    {"linearFitCoefFor",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const std::vector<double> x = abscissae(61);
       double slope = 0.0, intercept = 0.0;
       inCallerMode(mode, [&] { linearFitCoefFor(x.data(), samples.data(), 61, &slope, &intercept); });
       return std::vector<double>{slope, intercept};
     }},
    {"polyfit",
     [](const std::vector<double>& samples, const CallerMode& mode) {
       const std::vector<double> x = abscissae(61);
       std::vector<double> coefficients(3);
       inCallerMode(mode, [&] { polyfit(x.data(), samples.data(), 61, coefficients.data(), 2); });
       return coefficients;
     }},
};

struct SampleSet {
  const char* label;
  std::vector<double> samples;
};

// The same bits, no trap, the caller's mode back, and the same flags as the call raises in the default
// mode: the guard raises none of its own, and keeps those of the routine's arithmetic.
TEST(FloatingPointMode, EveryEntryPointGivesTheDefaultModesBitsAndFlagsInTheCallersMode) {
  const SampleSet sampleSets[] = {{"rounding samples", roundingSamples()},
                                   {"subnormal samples", subnormalSamples()},
                                   {"tiny samples", tinySamples()}};
  for (const SampleSet& set : sampleSets) {
    for (const EntryPointCase& row : kEntryPoints) {
      gFlagsRaised = 0;
      const std::vector<double> expected = row.call(set.samples, kDefaultMode);
      const uint32_t expectedFlags = gFlagsRaised;
      for (const CallerMode& mode : kCallerModes) {
        SCOPED_TRACE(std::string(row.entryPoint) + " on " + set.label + ", caller's mode " + mode.label);
        gFlagsRaised = 0;
        const std::vector<double> actual = row.call(set.samples, mode);
        EXPECT_EQ(gFlagsRaised, expectedFlags) << "the flags after the call";
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(sameBits(expected[i], actual[i])) << "output " << i;
      }
    }
  }
}

// A call whose arithmetic is exact raises no flag: the mean of 1, 2, 3, 6 is 3, in either unit.
TEST(FloatingPointMode, TheGuardRaisesNoFlagOfItsOwn) {
  const double samples[] = {1.0, 2.0, 3.0, 6.0};
  double mean = 0.0;
  int32_t status = 0;
  clearX87Flags();
  _mm_setcsr(kDefaultMxcsr);
  nTOLVUX100_doubleMean(samples, 4, &mean, &status);
  const uint32_t flags = (_mm_getcsr() | x87StatusFlags()) & kMxcsrFlags;
  EXPECT_EQ(mean, 3.0);
  EXPECT_EQ(flags, 0u);
}

#if defined(__MINGW32__)
constexpr bool kTrigOnX87 = true;
#else
constexpr bool kTrigOnX87 = false;
#endif
double (*volatile sine)(double) = sin;

// The fixtures show what the caller's mode does to unguarded arithmetic: the same sums and quotients
// that the entry points form, and the platform's sines, computed here in each mode, change.
TEST(FloatingPointMode, TheFixturesShowEveryCallersMode) {
  const std::vector<double> rounding = roundingSamples(), subnormal = subnormalSamples();
  const auto sumOf = [](const std::vector<double>& samples) {
    double sum = 0.0;
    for (double sample : samples) sum = sum + sample;
    return sum;
  };
  const double roundingMean = sumOf(rounding) / 61.0, subnormalSum = sumOf(subnormal);
  for (const CallerMode& mode : kCallerModes) {
    SCOPED_TRACE(mode.label);
    if (mode.unmasked != 0) {
      // The same sums trap: a rounded one under inexact's mask, a subnormal one under underflow's or
      // the denormal operand's.
#if GTEST_HAS_DEATH_TEST
      EXPECT_DEATH(inCallerMode(mode,
                                [&] {
                                  volatile double mean = sumOf(rounding) / 61.0;
                                  volatile double sum = sumOf(subnormal);
                                  (void)mean;
                                  (void)sum;
                                }),
                   "");
#endif
      continue;
    }
    if (mode.mxcsrBits == 0) {
      // The x87 unit's rounding reaches only the sine and cosine of mingw-w64, which compute there.
      if (!kTrigOnX87) continue;
      std::vector<double> sines(rounding.size()), sinesInMode(rounding.size());
      for (size_t i = 0; i < rounding.size(); ++i) sines[i] = sine(rounding[i]);
      inCallerMode(mode, [&] {
        for (size_t i = 0; i < rounding.size(); ++i) sinesInMode[i] = sine(rounding[i]);
      });
      EXPECT_NE(sines, sinesInMode);
      continue;
    }
    double meanInMode = 0.0, subnormalSumInMode = 0.0;
    inCallerMode(mode, [&] {
      meanInMode = sumOf(rounding) / 61.0;
      subnormalSumInMode = sumOf(subnormal);
    });
    const bool flushes = (mode.mxcsrBits & 0x8040u) != 0;
    EXPECT_TRUE(flushes ? subnormalSumInMode != subnormalSum : meanInMode != roundingMean)
        << meanInMode << " " << subnormalSumInMode;
  }
}

// Refused calls give the mode back too: they return from their checks, or after their first step.
TEST(FloatingPointMode, RefusedCallsGiveTheCallersModeBack) {
  const std::vector<double> flat(8, 2.5);
  std::vector<int32_t> histogram(4);
  double high = 0.0, low = 0.0, amplitude = 0.0, mean = 0.0;
  for (const CallerMode& mode : kCallerModes) {
    SCOPED_TRACE(mode.label);
    int32_t status = 0;
    inCallerMode(mode, [&] {
      nTOLVUX100_findStateHisto(flat.data(), 8, 4, histogram.data(), &high, &low, &amplitude, &status);
    });
    EXPECT_EQ(status, kStatusFlatSignal);
    status = 0;
    inCallerMode(mode, [&] { nTOLVUX100_doubleMean(nullptr, 8, &mean, &status); });
    EXPECT_EQ(status, kStatusNullArgument);
    status = -1;
    inCallerMode(mode, [&] { nTOLVUX100_realFFT(nullptr, 8, 3, &status); });
    EXPECT_EQ(status, -1);
  }
}

}  // namespace
