// The real FFT and the power spectrum through the exported entry points. Up to eight points no sine or
// cosine enters and the results are checked to the bit; larger transforms are held against FFTW's
// halfcomplex transform, which uses the same packed layout, and against the properties of any DFT.
// The fast transform, on each vector path, must give the bits of its straightforward transcription.
// Debian has no FFTW for the Windows cross build, whose suite goes without the comparisons with it.
#include "spectrum/split_radix.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "reference_real_fft.h"
#include "support/bit_exact.h"
#include "support/vector_paths.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

#if TOLVUXU_HAVE_FFTW
#  include <fftw3.h>
#endif

namespace {

using Samples = std::vector<double>;
using tolvuxu::internal::VectorPath;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kR = 0x1.6a09e667f3bcdp-1;  // sqrt(1/2) rounded: sin and cos of an eighth turn
constexpr double kUntouched = -123.0;

class SpectrumTest : public ::testing::Test {
 protected:
  const vexaru::test::Recording recording_;
  void TearDown() override { EXPECT_EQ(vexaru::test::allocationCounts().liveBlocks, 0u) << "scratch storage leaked"; }
};

int32_t log2Of(size_t n) { return std::countr_zero(n); }

Samples randomSamples(size_t n, std::mt19937_64& generator) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Samples samples(n);
  for (double& sample : samples) sample = uniform(generator);
  return samples;
}

Samples transformed(Samples samples) {
  int32_t status = 0;
  nTOLVUX100_realFFT(samples.data(), static_cast<int32_t>(samples.size()), log2Of(samples.size()), &status);
  EXPECT_EQ(status, 0);
  return samples;
}

#if TOLVUXU_HAVE_FFTW
Samples fftwHalfcomplex(Samples samples) {
  Samples spectrum(samples.size());
  fftw_plan plan = fftw_plan_r2r_1d(static_cast<int>(samples.size()), samples.data(), spectrum.data(), FFTW_R2HC,
                                    FFTW_ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);
  return spectrum;
}
#endif

// The largest difference from the reference, relative to the reference's largest magnitude.
double relativeError(const Samples& reference, const Samples& actual) {
  double difference = 0.0;
  double magnitude = 0.0;
  for (size_t k = 0; k < reference.size(); ++k) {
    difference = std::max(difference, fabs(actual[k] - reference[k]));
    magnitude = std::max(magnitude, fabs(reference[k]));
  }
  return difference / magnitude;
}

// About twice the relative error that the transform itself makes on random samples, by log2 of N: the
// twiddle angles are advanced by addition, and their drift grows with N. A wrong index, sign or a lost
// butterfly gives errors of order 1.
constexpr double kDriftBound[] = {
    0, 4e-16, 4e-16, 4e-16, 8e-16, 8e-16, 8e-16, 8e-16, 1.3e-15, 1.3e-15, 4e-15, 5e-15, 1.7e-14, 2e-14, 5.5e-14,
    1.3e-13, 2.5e-13, 2.5e-13, 9e-13, 2e-12, 2.6e-12,
};
constexpr int32_t kLargestLog2 = 20;

// ---- Real FFT ------------------------------------------------------------------------------------

struct TransformCase {
  const char* label;
  Samples samples;
  Samples expected;
};

const TransformCase kTransformCases[] = {
    {"two points", {3.0, 5.0}, {8.0, -2.0}},
    {"four points: X1 = -2 + 2i", {1.0, 2.0, 3.0, 4.0}, {10.0, -2.0, -2.0, 2.0}},
    {"impulse", {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, {1.0, 1.0, 1.0, 1.0, 1.0, -0.0, 0.0, 0.0}},
    // Im X3 = 4 cot(3 pi/8) within 2 ulps, Im X1 = 4 cot(pi/8) rounded.
    {"ramp",
     {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0},
     {28.0, -4.0, -4.0, -4.0, -4.0, 0x1.a827999fcef34p+0, 4.0, 0x1.3504f333f9de6p+3}},
    {"sine at bin 1", {0.0, kR, 1.0, kR, 0.0, -kR, -1.0, -kR}, {0.0, 0.0, 0.0, 0.0, 0.0, -0x1p-51, 0.0, -4.0}},
    {"cosine at bin 1", {1.0, kR, 0.0, -kR, -1.0, -kR, 0.0, kR}, {0.0, 4.0, 0.0, -0x1p-51, 0.0, -0.0, 0.0, 0.0}},
};

TEST_F(SpectrumTest, RealFftOfUpToEightPointsIsExactToTheBit) {
  for (const TransformCase& row : kTransformCases) {
    SCOPED_TRACE(row.label);
    Samples chained = row.samples;
    Samples plain = row.samples;
    int32_t status = 7;
    nTOLVUX100_realFFT(chained.data(), static_cast<int32_t>(chained.size()), log2Of(chained.size()), &status);
    realFFT(plain.data(), static_cast<int32_t>(plain.size()), log2Of(plain.size()));
    EXPECT_EQ(status, 7);
    for (size_t k = 0; k < row.expected.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_SAME_BITS(row.expected[k], chained[k]);
      EXPECT_SAME_BITS(row.expected[k], plain[k]);
    }
  }
  EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u) << "the transform works in place";
}

#if TOLVUXU_HAVE_FFTW
TEST_F(SpectrumTest, RealFftAgreesWithFftwWithinTheDriftOfItsAngles) {
  std::mt19937_64 generator(20240501);
  for (int32_t m = 1; m <= kLargestLog2; ++m) {
    const int trials = m <= 12 ? 4 : m <= 16 ? 2 : 1;
    for (int trial = 0; trial < trials; ++trial) {
      const Samples samples = randomSamples(size_t{1} << m, generator);
      EXPECT_LE(relativeError(fftwHalfcomplex(samples), transformed(samples)), kDriftBound[m]) << "N = 2^" << m;
    }
  }
}
#endif

TEST_F(SpectrumTest, RealFftOfAnImpulseAtZeroIsExactlyOneInEveryBin) {
  for (int32_t m : {4, 9, 16}) {
    SCOPED_TRACE(m);
    const size_t n = size_t{1} << m;
    Samples impulse(n, 0.0);
    impulse[0] = 1.0;
    const Samples spectrum = transformed(impulse);
    for (size_t k = 0; k <= n / 2; ++k) ASSERT_TRUE(tolvuxu::test::sameBits(1.0, spectrum[k])) << "Re X" << k;
    for (size_t k = n / 2 + 1; k < n; ++k) ASSERT_EQ(spectrum[k], 0.0) << "Im X" << n - k;
  }
}

// Linearity, and the time shift: delaying the samples circularly by s turns X_k into X_k e^(-2 pi i ks/N).
TEST_F(SpectrumTest, RealFftIsLinearAndShiftsPhaseWithADelay) {
  constexpr int32_t m = 12;
  constexpr size_t n = size_t{1} << m;
  std::mt19937_64 generator(7);
  const Samples x = randomSamples(n, generator);
  const Samples y = randomSamples(n, generator);
  const Samples xSpectrum = transformed(x);
  const Samples ySpectrum = transformed(y);

  Samples combination(n);
  Samples combinedSpectra(n);
  for (size_t i = 0; i < n; ++i) {
    combination[i] = 2.5 * x[i] - 0.75 * y[i];
    combinedSpectra[i] = 2.5 * xSpectrum[i] - 0.75 * ySpectrum[i];
  }
  EXPECT_LE(relativeError(combinedSpectra, transformed(combination)), 2 * kDriftBound[m]);

  for (size_t shift : {size_t{1}, size_t{1365}}) {
    SCOPED_TRACE(shift);
    Samples delayed(n);
    for (size_t i = 0; i < n; ++i) delayed[(i + shift) % n] = x[i];
    Samples rotated(n);
    rotated[0] = xSpectrum[0];
    for (size_t k = 1; k <= n / 2; ++k) {
      const long double angle = -2.0L * std::numbers::pi_v<long double> * static_cast<long double>(k * shift % n) / n;
      const long double re = xSpectrum[k];
      const long double im = k < n / 2 ? xSpectrum[n - k] : 0.0L;
      rotated[k] = static_cast<double>(re * cosl(angle) - im * sinl(angle));
      if (k < n / 2) rotated[n - k] = static_cast<double>(re * sinl(angle) + im * cosl(angle));
    }
    EXPECT_LE(relativeError(rotated, transformed(delayed)), 2 * kDriftBound[m]);
  }
}

TEST_F(SpectrumTest, RealFftChecksDataBeforeCountAndIgnoresCountsBelowTwo) {
  Samples data = {3.0, 5.0};
  int32_t status = 0;
  nTOLVUX100_realFFT(nullptr, 0, 0, &status);
  EXPECT_EQ(status, kStatusNullArgument);
  status = -1;
  nTOLVUX100_realFFT(nullptr, 2, 1, &status);
  EXPECT_EQ(status, -1);
  nTOLVUX100_realFFT(data.data(), 2, 1, &status);
  EXPECT_EQ(status, -1);
  for (int32_t count : {1, 0, -2, kInt32Min}) {
    status = 7;
    nTOLVUX100_realFFT(data.data(), count, 1, &status);
    EXPECT_EQ(status, 7) << count;
  }
  EXPECT_SAME_BITS(3.0, data[0]);
  EXPECT_SAME_BITS(5.0, data[1]);
}

struct BadLengthCase {
  const char* label;
  int32_t count;
  int32_t m;
};

// Pairs that, transformed as given, would index outside the array, loop on a zero step or compute no
// transform. Counts above 64 are passed with a shorter array: they must be refused before any access.
const BadLengthCase kBadLengthCases[] = {
    {"m 0 for two points", 2, 0},
    {"m above log2 for two points", 2, 2},
    {"m one short", 8, 2},
    {"m one past", 8, 4},
    {"m 31", 8, 31},
    {"m negative", 8, -1},
    {"m the smallest int32", 8, kInt32Min},
    {"odd count, m 0 (its trailing zero bits)", 3, 0},
    {"odd count, m 1", 3, 1},
    {"even count that is no power of two", 6, 1},
    {"count 12, m its trailing zero bits", 12, 2},
    {"count 12, m rounded up", 12, 4},
    {"largest int32", kInt32Max, 31},
    {"2^30 + 2^29", 3 << 29, 29},
    {"2^30 with m one short", 1 << 30, 29},
};

TEST_F(SpectrumTest, RealFftRefusesACountThatIsNotTwoToTheM) {
  for (const BadLengthCase& row : kBadLengthCases) {
    SCOPED_TRACE(row.label);
    Samples data(static_cast<size_t>(std::min(row.count, 64)));
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<double>(i) + 0.5;
    const Samples before = data;
    int32_t status = 7;
    nTOLVUX100_realFFT(data.data(), row.count, row.m, &status);
    EXPECT_EQ(status, kStatusInvalidCount);
    realFFT(data.data(), row.count, row.m);
    for (size_t i = 0; i < data.size(); ++i) EXPECT_SAME_BITS(before[i], data[i]);
  }
}

// ---- Power spectrum ------------------------------------------------------------------------------

const TransformCase kSpectrumCases[] = {
    {"one sample: its square", {3.0}, {9.0}},
    {"two points", {3.0, 5.0}, {16.0, 1.0}},
    {"four points, summing to the mean square 7.5", {1.0, 2.0, 3.0, 4.0}, {6.25, 0.5, 0.25, 0.5}},
    {"constant", {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0}, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
    {"sine at bin 1", {0.0, kR, 1.0, kR, 0.0, -kR, -1.0, -kR}, {0.0, 0.25, 0.0, 0x1p-108, 0.0, 0x1p-108, 0.0, 0.25}},
    {"cosine at bin 1", {1.0, kR, 0.0, -kR, -1.0, -kR, 0.0, kR}, {0.0, 0.25, 0.0, 0x1p-108, 0.0, 0x1p-108, 0.0, 0.25}},
};

TEST_F(SpectrumTest, SpectrumOfUpToEightPointsIsExactToTheBit) {
  for (const TransformCase& row : kSpectrumCases) {
    SCOPED_TRACE(row.label);
    vexaru::test::reset();
    Samples chained = row.samples;
    Samples plain = row.samples;
    int32_t status = 7;
    nTOLVUX100_computeSpectrum(chained.data(), static_cast<int32_t>(chained.size()), &status);
    computeSpectrum(plain.data(), static_cast<int32_t>(plain.size()));
    EXPECT_EQ(status, 7);
    EXPECT_EQ(vexaru::test::allocationCounts().requests, row.samples.size() == 1 ? 0u : 2u) << "one scratch per call";
    for (size_t k = 0; k < row.expected.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_SAME_BITS(row.expected[k], chained[k]);
      EXPECT_SAME_BITS(row.expected[k], plain[k]);
    }
  }
}

#if TOLVUXU_HAVE_FFTW
// Each power against |X_k|^2 / N^2 from FFTW; the mirror image bit for bit; the sum against the mean
// square of the samples (Parseval).
TEST_F(SpectrumTest, SpectrumMatchesFftwPowersIsSymmetricAndSumsToTheMeanSquare) {
  std::mt19937_64 generator(11);
  for (int32_t m : {1, 4, 10, 16}) {
    SCOPED_TRACE(m);
    const size_t n = size_t{1} << m;
    const Samples samples = randomSamples(n, generator);
    const Samples halfcomplex = fftwHalfcomplex(samples);
    const double scale = static_cast<double>(n) * static_cast<double>(n);
    Samples expected(n);
    for (size_t k = 0; k <= n / 2; ++k) {
      const double im = k == 0 || k == n / 2 ? 0.0 : halfcomplex[n - k];
      expected[k] = expected[(n - k) % n] = (halfcomplex[k] * halfcomplex[k] + im * im) / scale;
    }
    long double meanSquare = 0.0L;
    for (double sample : samples) meanSquare += static_cast<long double>(sample) * sample;
    meanSquare /= n;

    Samples powers = samples;
    int32_t status = 0;
    nTOLVUX100_computeSpectrum(powers.data(), static_cast<int32_t>(n), &status);
    ASSERT_EQ(status, 0);
    EXPECT_LE(relativeError(expected, powers), 4 * kDriftBound[m]);
    long double sum = 0.0L;
    for (size_t k = 0; k < n; ++k) {
      sum += powers[k];
      if (k > 0) {
        EXPECT_SAME_BITS(powers[k], powers[n - k]) << k;
      }
    }
    EXPECT_NEAR(static_cast<double>(sum / meanSquare), 1.0, 4 * kDriftBound[m]);
    const auto counts = vexaru::test::allocationCounts();
    EXPECT_EQ(vexaru::test::requestedSizes(), std::vector<uint64_t>{n * sizeof(double)});
    EXPECT_EQ(counts.releases, 1u);
    vexaru::test::reset();
  }
}
#endif

struct SpectrumFailureCase {
  const char* label;
  bool nullData;
  int32_t count;
  int32_t entryStatus;
  int32_t expectedStatus;
};

const SpectrumFailureCase kSpectrumFailureCases[] = {
    {"null data before a count of 0", true, 0, 0, kStatusNullArgument},
    {"null data, positive status", true, 8, 7, kStatusNullArgument},
    {"negative status, null data", true, 8, -1, -1},
    {"negative status, valid data", false, 8, -1, -1},
    {"count 0", false, 0, 0, kStatusInvalidCount},
    {"count -1", false, -1, 7, kStatusInvalidCount},
    {"smallest int32", false, kInt32Min, 0, kStatusInvalidCount},
    {"odd count", false, 3, 0, kStatusInvalidCount},
    {"even count that is no power of two", false, 12, 7, kStatusInvalidCount},
    {"largest int32", false, kInt32Max, 0, kStatusInvalidCount},
};

TEST_F(SpectrumTest, SpectrumRefusesBadArgumentsWithoutTouchingTheData) {
  for (const SpectrumFailureCase& row : kSpectrumFailureCases) {
    SCOPED_TRACE(row.label);
    Samples data(16, kUntouched);
    int32_t status = row.entryStatus;
    nTOLVUX100_computeSpectrum(row.nullData ? nullptr : data.data(), row.count, &status);
    EXPECT_EQ(status, row.expectedStatus);
    if (!row.nullData && row.entryStatus >= 0) computeSpectrum(data.data(), row.count);
    for (double value : data) EXPECT_SAME_BITS(kUntouched, value);
  }
  EXPECT_EQ(vexaru::test::allocationCounts().requests, 0u) << "refused before any scratch storage";
}

TEST_F(SpectrumTest, SpectrumReportsAFailedScratchAllocationAndLeavesTheSamples) {
  for (int32_t entryStatus : {0, 7}) {
    SCOPED_TRACE(entryStatus);
    Samples data = {1.0, 2.0, 3.0, 4.0};
    vexaru::test::failAllocation(1);
    int32_t status = entryStatus;
    nTOLVUX100_computeSpectrum(data.data(), 4, &status);
    EXPECT_EQ(status, kStatusOutOfMemory);
    EXPECT_EQ(data, (Samples{1.0, 2.0, 3.0, 4.0}));
  }
  EXPECT_EQ(vexaru::test::allocationCounts().granted, 0u);
}

// ---- The fast transform against its straightforward transcription --------------------------------

namespace fast {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every bit, except that any NaN matches any NaN: a computed NaN's payload is the processor's.
::testing::AssertionResult sameSpectra(const Samples& expected, const Samples& actual) {
  for (size_t k = 0; k < expected.size(); ++k) {
    const bool bothNaN = expected[k] != expected[k] && actual[k] != actual[k];
    if (!bothNaN && tolvuxu::test::bitsOf(expected[k]) != tolvuxu::test::bitsOf(actual[k])) {
      return ::testing::AssertionFailure() << "N = " << expected.size() << ", position " << k << ": expected "
                                           << tolvuxu::test::describe(expected[k]) << ", got "
                                           << tolvuxu::test::describe(actual[k]);
    }
  }
  return ::testing::AssertionSuccess();
}

// Uniform samples spread over forty binary orders of magnitude, so that the sums round in every way.
Samples spreadSamples(size_t n, std::mt19937_64& generator) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  Samples samples(n);
  for (double& sample : samples) sample = ldexp(uniform(generator), exponent(generator));
  return samples;
}

Samples referenceTransform(Samples x) {
  tolvuxu::reference::realFft(x.data(), static_cast<int64_t>(x.size()), log2Of(x.size()));
  return x;
}

Samples referencePowers(Samples x) {
  tolvuxu::reference::powerSpectrum(x.data(), static_cast<int64_t>(x.size()), log2Of(x.size()));
  return x;
}

Samples fastTransform(Samples x, VectorPath path) {
  tolvuxu::internal::splitRadixTransform(x.data(), log2Of(x.size()), path);
  return x;
}

Samples fastPowers(Samples x, VectorPath path) {
  const double size = static_cast<double>(x.size());
  tolvuxu::internal::splitRadixPowers(x.data(), log2Of(x.size()), 1.0 / (size * size), path);
  return x;
}

Samples publicTransform(Samples x) {
  realFFT(x.data(), static_cast<int32_t>(x.size()), log2Of(x.size()));
  return x;
}

Samples publicPowers(Samples x) {
  computeSpectrum(x.data(), static_cast<int32_t>(x.size()));
  return x;
}

class FastTransformTest : public SpectrumTest, public ::testing::WithParamInterface<VectorPath> {
 protected:
  void SetUp() override {
    if (GetParam() != VectorPath::kAvx2) return;
    if (const char* reason = tolvuxu::test::avx2SkipReason(tolvuxu::internal::isSupported(VectorPath::kAvx2))) {
      GTEST_SKIP() << reason;
    }
  }
};

// Every power-of-two size up to 2^20, through the path under test and through the public entry
// points (which take the fastest path): the transform and the spectrum, bit for bit.
TEST_P(FastTransformTest, GivesTheReferenceBitsAtEverySize) {
  std::mt19937_64 generator(20240601);
  for (int32_t m = 1; m <= kLargestLog2; ++m) {
    const Samples samples = spreadSamples(size_t{1} << m, generator);
    const Samples transform = referenceTransform(samples);
    ASSERT_TRUE(sameSpectra(transform, fastTransform(samples, GetParam())));
    ASSERT_TRUE(sameSpectra(transform, publicTransform(samples)));
    const Samples powers = referencePowers(samples);
    ASSERT_TRUE(sameSpectra(powers, fastPowers(samples, GetParam())));
    ASSERT_TRUE(sameSpectra(powers, publicPowers(samples)));
  }
}

struct SpecialCase {
  const char* label;
  void (*place)(Samples& samples);
};

// Non-finite values spread through the butterflies by IEEE rules, signed zeros keep their signs where
// the sums leave them, and subnormal sums round as any other: in each case as the reference has it.
const SpecialCase kSpecialCases[] = {
    {"negative zeros", [](Samples& x) { std::fill(x.begin(), x.end(), -0.0); }},
    {"zeros of both signs", [](Samples& x) { for (size_t i = 0; i < x.size(); ++i) x[i] = i % 3 == 0 ? -0.0 : 0.0; }},
    {"subnormals", [](Samples& x) { for (double& v : x) v = ldexp(v, -1060); }},
    {"one NaN", [](Samples& x) { x[x.size() / 2 + 1] = kNaN; }},
    {"one infinity", [](Samples& x) { x[1] = kInf; }},
    {"infinities of both signs", [](Samples& x) {
       x[0] = kInf;
       x[x.size() - 3] = -kInf;
     }},
    {"overflowing sums", [](Samples& x) { for (double& v : x) v = v < 0 ? -0x1.fp1023 : 0x1.fp1023; }},
    // From 32 samples on, the DC sum is finite and its square is not: that power is infinite, whatever
    // the scale would bring it back to.
    {"finite sums whose squares overflow", [](Samples& x) { std::fill(x.begin(), x.end(), 4.9e152); }},
};

TEST_P(FastTransformTest, GivesTheReferenceBitsForSpecialValues) {
  std::mt19937_64 generator(99);
  // Sizes inside one block, one block and beyond, and with several twiddle chunks in one stage.
  for (int32_t m : {3, 4, 5, 8, 12, 13, 15}) {
    for (const SpecialCase& row : kSpecialCases) {
      SCOPED_TRACE(row.label);
      Samples samples = randomSamples(size_t{1} << m, generator);
      row.place(samples);
      ASSERT_TRUE(sameSpectra(referenceTransform(samples), fastTransform(samples, GetParam())));
      ASSERT_TRUE(sameSpectra(referencePowers(samples), fastPowers(samples, GetParam())));
    }
  }
}

// The largest count a signed 32-bit count holds as a power of two: the node starts and strides pass
// 2^31 here, so every index must be 64-bit. An impulse at position 1 has X_k = e^(-2 pi i k / N);
// a wrong index, sign or lost butterfly would show as an error of order 1 in some bin. Eight GiB of
// samples, far more than a suite may take while others run beside it: it runs only when
// TOLVUXU_LARGE_MEMORY_TESTS is set, as scripts/test sets it for one run of this test alone; never in
// the sanitizer build, whose shadow memory and pace it would strain.
TEST(LargestTransformTest, TransformsTwoToTheThirtyPoints) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "too large for the sanitizer build";
#else
  if (getenv("TOLVUXU_LARGE_MEMORY_TESTS") == nullptr) GTEST_SKIP() << "8 GiB: set TOLVUXU_LARGE_MEMORY_TESTS to run it";
  constexpr int32_t m = 30;
  constexpr size_t n = size_t{1} << m;
  Samples impulse(n, 0.0);
  impulse[1] = 1.0;
  realFFT(impulse.data(), static_cast<int32_t>(n), m);
  const long double turn = 2.0L * std::numbers::pi_v<long double>;
  double largestError = 0.0;
  for (size_t k = 0; k <= n / 2; k += k < 64 || k > n / 2 - 64 ? 1 : 4099) {
    const long double angle = turn * static_cast<long double>(k) / static_cast<long double>(n);
    largestError = std::max(largestError, fabs(impulse[k] - static_cast<double>(cosl(angle))));
    if (k > 0 && k < n / 2) largestError = std::max(largestError, fabs(impulse[n - k] + static_cast<double>(sinl(angle))));
  }
  EXPECT_LE(largestError, 1e-6);
  double largestMagnitude = 0.0;
  for (double value : impulse) largestMagnitude = std::max(largestMagnitude, fabs(value));
  EXPECT_LE(largestMagnitude, 1.0 + 1e-6) << "every bin of an impulse has magnitude 1";
#endif
}

INSTANTIATE_TEST_SUITE_P(VectorPaths, FastTransformTest, ::testing::Values(VectorPath::kSse2, VectorPath::kAvx2),
                         [](const ::testing::TestParamInfo<VectorPath>& path) {
                           return path.param == VectorPath::kSse2 ? std::string("SSE2") : std::string("AVX2");
                         });

// The transform takes the sine and cosine of each angle in one sincos call where the C library is
// glibc, on the premise that the pair has the bits of sin and cos: here at every angle of every stage
// up to 2^20, advanced by addition as the transform advances them. sin and cos are called through
// volatile pointers, since the compiler would otherwise merge the two calls into one sincos itself.
TEST(SineAndCosineTest, SincosGivesTheBitsOfSinAndCosAtEveryTwiddleAngle) {
#if defined(__GLIBC__)
  double (*volatile sineOf)(double) = sin;
  double (*volatile cosineOf)(double) = cos;
  double step = 0x1.921fb54442d18p+0;
  for (int64_t length = 4; length <= (int64_t{1} << kLargestLog2); length *= 2) {
    double angle = step;
    for (int64_t g = 1; g < length / 8; ++g) {
      for (double a : {angle, angle * 3.0}) {
        double sine, cosine;
        sincos(a, &sine, &cosine);
        ASSERT_TRUE(tolvuxu::test::sameBits(sineOf(a), sine)) << "sin " << tolvuxu::test::describe(a);
        ASSERT_TRUE(tolvuxu::test::sameBits(cosineOf(a), cosine)) << "cos " << tolvuxu::test::describe(a);
      }
      angle = angle + step;
    }
    step = step * 0.5;
  }
#else
  GTEST_SKIP() << "the transform calls sin and cos separately with this C library";
#endif
}

}  // namespace fast
}  // namespace
