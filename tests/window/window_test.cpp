// The cosine-sum window and the DC and AC estimators built on it: window values to the bit where the
// recurrence fixes them, the estimators' outputs in every failure situation, and the scratch storage
// each call takes and gives back, watched through the platform stand-in.
#include "window/dc_ac_estimation.h"

#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "support/bit_exact.h"
#include "tolvuxu.h"
#include "vexaru_test_control.h"

namespace {

namespace platform = vexaru::test;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Preset for the output variables. It is neither 0.0 nor a level expected by these tests, so an
// output that was never written can be told from one that was set to zero.
constexpr double kUntouched = -123.0;
const std::vector<double> kHanning = {0.5, 0.5};

// Googletest builds a new fixture for each test and runs TearDown before destroying it, so the
// live block count is read while recording_ still exists. The check therefore also covers tests
// that never mention memory: scratch kept after a failed call fails the test that caused it.
class WindowTest : public ::testing::Test {
 protected:
  const platform::Recording recording_;
  void TearDown() override { EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u) << "scratch not released"; }
};

// The window entries take signed 32-bit counts. The vectors here are far below 2^31 elements, so
// the narrowing loses nothing.
int32_t countOf(const std::vector<double>& values) { return static_cast<int32_t>(values.size()); }

// ---- Cosine window -------------------------------------------------------------------------------

// The factors each sample is multiplied by, derived independently from the recurrence with correctly
// rounded sines. The equal values at i and N - i, and the middle of even counts, pin how the values
// are shared; a closed-form cosine or a reordered step differs in the last place of some rows.
struct WindowCase {
  const char* label;
  std::vector<double> coefficients;
  std::vector<double> factors;
};

// The number of factors in a row is also the sample count N. For Hanning N = 2 the terms start as
// 0.5 and -0.5, which gives factor 0. There is no pair to fill, and the middle step has alpha =
// 2·sin²(π/2) = 2, so -0.5 becomes -0.5 - (-1.0) = 0.5 and the factor is 1.
const WindowCase kWindowCases[] = {
    {"Hanning N = 1: 0.5 + (-0.5)", kHanning, {0.0}},
    {"Hanning N = 2: one step turns -0.5 into 0.5", kHanning, {0.0, 1.0}},
    {"Hanning N = 3", kHanning, {0.0, 0x1.7ffffffffffffp-1, 0x1.7ffffffffffffp-1}},
    {"Hanning N = 4", kHanning, {0.0, 0x1.ffffffffffffep-2, 0x1p+0, 0x1.ffffffffffffep-2}},
    {"Hanning N = 5: two pairs, no middle step",
     kHanning,
     {0.0, 0x1.61c8864680b58p-2, 0x1.cf1bbcdcbfa53p-1, 0x1.cf1bbcdcbfa53p-1, 0x1.61c8864680b58p-2}},
    {"Hanning N = 8: centre 1 - 2^-52",
     kHanning,
     {0.0, 0x1.2bec333018868p-3, 0x1p-1, 0x1.b504f333f9de6p-1, 0x1.ffffffffffffep-1, 0x1.b504f333f9de6p-1, 0x1p-1,
      0x1.2bec333018868p-3}},
    {"Hanning N = 9: sine parts feed the later steps",
     kHanning,
     {0.0, 0x1.df24174c2bf18p-4, 0x1.a7179607d231cp-2, 0x1.7ffffffffffffp-1, 0x1.f08fb2129168dp-1,
      0x1.f08fb2129168dp-1, 0x1.7ffffffffffffp-1, 0x1.a7179607d231cp-2, 0x1.df24174c2bf18p-4}},
    {"three terms N = 5: first factor (0.42 - 0.5) + 0.08",
     {0.42, 0.5, 0.08},
     {-0x1p-56, 0x1.9b2d607a9b3eap-3, 0x1.b2ce417af2c9ep-1, 0x1.b2ce417af2c9ep-1, 0x1.9b2d607a9b3eap-3}},
    {"three terms N = 8",
     {0.42, 0.5, 0.08},
     {-0x1p-56, 0x1.102a51e54fc55p-4, 0x1.5c28f5c28f5c2p-2, 0x1.8c0f30a49db56p-1, 0x1.ffffffffffffep-1,
      0x1.8c0f30a49db56p-1, 0x1.5c28f5c28f5c2p-2, 0x1.102a51e54fc55p-4}},
    {"four terms N = 13: angles (k·π)/N, not k·(π/N)",
     {0.35875, 0.48829, 0.14128, 0.01168},
     {0x1.f75104d551e00p-15, 0x1.5757c575028a8p-8, 0x1.5d132f28213ccp-5, 0x1.55bad64479929p-3, 0x1.a9c9a658d02d5p-2,
      0x1.78220b6679453p-1, 0x1.eef21fdb42cddp-1, 0x1.eef21fdb42cddp-1, 0x1.78220b6679453p-1, 0x1.a9c9a658d02d5p-2,
      0x1.55bad64479929p-3, 0x1.5d132f28213ccp-5, 0x1.5757c575028a8p-8}},
    {"single coefficient 0.5 halves", {0.5}, {0.5, 0.5, 0.5}},
};

// The samples start as ones, so after the call each one holds the bare window factor. Both entries
// run on the same input: the one that carries a status and the plain one.
TEST_F(WindowTest, CosineWindowFactorsFollowTheRecurrence) {
  for (const WindowCase& row : kWindowCases) {
    SCOPED_TRACE(row.label);
    // Clears the requests of the previous row, because the size list checked at the end of the row
    // must hold those of these two calls alone.
    platform::reset();
    const int32_t n = countOf(row.factors);
    const int32_t k = countOf(row.coefficients);
    std::vector<double> chained(row.factors.size(), 1.0);
    std::vector<double> plain(chained);
    // An entry status of 7 shows two things at once: a positive status does not keep the window
    // from being applied, and success does not overwrite it with 0.
    int32_t status = 7;
    nTOLVUX100_genCosWin(chained.data(), n, row.coefficients.data(), k, &status);
    tolvGenCosWin(plain.data(), n, row.coefficients.data(), k);
    EXPECT_EQ(status, 7);
    for (size_t i = 0; i < chained.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_SAME_BITS_WHERE_TRIG_AGREES(row.factors[i], chained[i]);
      // Strict even where the table comparison depends on the sine in use, since both entries
      // compute with the same one.
      EXPECT_SAME_BITS(chained[i], plain[i]);
    }
    // The parentheses build a list of two equal entries, one request per call. Each is 32 bytes
    // per coefficient, room for four doubles per term: 64 bytes for the two Hanning terms and 32
    // for the single 0.5.
    EXPECT_EQ(platform::requestedSizes(), std::vector<uint64_t>(2, 32u * static_cast<uint64_t>(k)));
  }
}

// Three copies of the same samples go through the general window with {0.5, 0.5} and through both
// Hanning entries. The smallest subnormal and 1e300 are among them, so a product formed in another
// way at the ends of the range would show up in the bits.
TEST_F(WindowTest, HanningIsTheCosineWindowOfHalfAndHalf) {
  std::vector<double> general = {1.0, -2.5, 3.0, 0x1p-1074, -7.0, 1e300, 0.1};
  std::vector<double> chained(general), plain(general);
  int32_t status = 0;
  nTOLVUX100_genCosWin(general.data(), countOf(general), kHanning.data(), 2, &status);
  nTOLVUX100_hanning(chained.data(), countOf(chained), &status);
  tolvHanning(plain.data(), countOf(plain));
  EXPECT_EQ(status, 0);
  for (size_t i = 0; i < general.size(); ++i) {
    EXPECT_SAME_BITS(general[i], chained[i]) << i;
    EXPECT_SAME_BITS(general[i], plain[i]) << i;
  }
}

// With one sample the only factor is 0.5 + (-0.5) = +0.0. The sample must really be multiplied by
// it: 3 gives +0, -2 gives -0 and infinity gives NaN, whereas storing a plain zero would pass only
// the first.
TEST_F(WindowTest, ZeroFactorKeepsTheSampleSignAndTurnsInfinityIntoNaN) {
  for (double sample : {3.0, -2.0, kInf}) {
    double value = sample;
    tolvHanning(&value, 1);
    if (sample == kInf) {
      EXPECT_TRUE(tolvuxu::test::isNaN(value));
    } else {
      EXPECT_SAME_BITS(copysign(0.0, sample), value) << sample;
    }
  }
}

// Symmetry w[i] = w[N - i] to the bit, and the closed form within the recurrence's rounding drift, for
// counts long enough that a wrong step or a wrong sign would show.
TEST_F(WindowTest, LongWindowsAreSymmetricAndFollowTheClosedForm) {
  const std::vector<double> blackmanHarris = {0.35875, 0.48829, 0.14128, 0.01168};
  // Even and odd counts are both taken for two and for four terms, because an even count ends with
  // a separate step for its unpaired middle sample.
  for (const auto& [n, coefficients] : {std::pair{1000, kHanning}, std::pair{1001, kHanning},
                                        std::pair{4096, blackmanHarris}, std::pair{4095, blackmanHarris}}) {
    SCOPED_TRACE(n);
    std::vector<double> factors(static_cast<size_t>(n), 1.0);
    tolvGenCosWin(factors.data(), n, coefficients.data(), countOf(coefficients));
    // Starts at 1, as sample 0 has no partner: its mirror index would be n, one past the end.
    // ASSERT stops at the first mismatch instead of reporting thousands.
    for (int32_t i = 1; i < n; ++i) ASSERT_TRUE(tolvuxu::test::sameBits(factors[i], factors[n - i])) << i;
    for (int32_t i = 0; i < n; ++i) {
      long double closed = 0.0L;
      for (size_t k = 0; k < coefficients.size(); ++k) {
        const long double sign = k % 2 == 0 ? 1.0L : -1.0L;
        // Term k is (-1)^k · a[k] · cos(2πki/n). The product is evaluated from the left in long
        // double, so k · i / n is never an integer division.
        closed += sign * coefficients[k] * cosl(2.0L * std::numbers::pi_v<long double> * k * i / n);
      }
      ASSERT_NEAR(static_cast<double>(closed), factors[i], 1e-12) << i;
    }
  }
}

// A single coefficient of exactly 1.0 returns before any work. Multiplying by 1.0 would give the
// same values, so it is the zero request count that proves the early return.
TEST_F(WindowTest, IdentityWindowLeavesSamplesAndStatusAndTakesNoMemory) {
  const std::vector<double> original = {1.5, -0.0, kNaN, kInf};
  std::vector<double> samples(original);
  const double one = 1.0;
  int32_t status = 7;
  nTOLVUX100_genCosWin(samples.data(), countOf(samples), &one, 1, &status);
  EXPECT_EQ(status, 7);
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_SAME_BITS(original[i], samples[i]) << i;
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

// NaN compares unequal to 1.0, so the identity shortcut must not be taken. A shortcut phrased as
// "neither below nor above 1.0" would accept NaN and leave the samples as they were. The zero
// sample becomes NaN too, since 0 · NaN is NaN.
TEST_F(WindowTest, NaNCoefficientTakesTheGeneralPath) {
  std::vector<double> samples = {1.0, 0.0, -2.0};
  const double coefficient = kNaN;
  int32_t status = 0;
  nTOLVUX100_genCosWin(samples.data(), countOf(samples), &coefficient, 1, &status);
  EXPECT_EQ(status, 0);
  for (double value : samples) EXPECT_TRUE(tolvuxu::test::isNaN(value));
}

// One refused call: which pointers are null, the two counts, and the status that must come back.
// Where a row breaks several rules, the expected status pins which check runs first.
struct RejectedWindow {
  const char* label;
  bool nullSamples;
  int32_t n;
  bool nullCoefficients;
  int32_t k;
  int32_t expected;
};

// The rows fix the order of the checks: counts, then pointers, then the identity test, which has
// to read the first coefficient.
const RejectedWindow kRejectedWindows[] = {
    {"no samples", false, 0, false, 2, kStatusInvalidCount},
    {"negative count", false, -1, false, 2, kStatusInvalidCount},
    {"count 2^31 seen as signed", false, std::numeric_limits<int32_t>::min(), false, 2, kStatusInvalidCount},
    {"no coefficients", false, 4, false, 0, kStatusInvalidCount},
    {"negative coefficient count", false, 4, false, -1, kStatusInvalidCount},
    {"counts checked before the identity window", false, 0, false, 1, kStatusInvalidCount},
    {"counts checked before the pointers", true, 0, true, 2, kStatusInvalidCount},
    {"null samples", true, 4, false, 2, kStatusNullArgument},
    {"null coefficients, checked before the identity test reads them", false, 4, true, 1, kStatusNullArgument},
};

TEST_F(WindowTest, RejectedCallsLeaveTheSamplesAndTakeNoMemory) {
  const double one = 1.0;
  // The first coefficient is 1.0, so a row with k = 1 describes the identity window and would
  // succeed if the shortcut came before the checks.
  const double coefficients[] = {one, 0.5};
  const std::vector<double> original = {1.0, 2.0, 3.0, 4.0};
  for (const RejectedWindow& row : kRejectedWindows) {
    SCOPED_TRACE(row.label);
    std::vector<double> samples(original);
    double* const samplesArgument = row.nullSamples ? nullptr : samples.data();
    const double* const coefficientsArgument = row.nullCoefficients ? nullptr : coefficients;
    // A rejection must be reported over a clear status and over a positive one alike.
    for (int32_t entry : {0, 7}) {
      int32_t status = entry;
      nTOLVUX100_genCosWin(samplesArgument, row.n, coefficientsArgument, row.k, &status);
      EXPECT_EQ(status, row.expected) << "entered with " << entry;
    }
    tolvGenCosWin(samplesArgument, row.n, coefficientsArgument, row.k);
    // The Hanning entries supply their own two coefficients, so only rows whose outcome depends on
    // the samples pointer and n alone apply to them.
    if (row.k == 2 && !row.nullCoefficients) {
      int32_t status = 0;
      nTOLVUX100_hanning(samplesArgument, row.n, &status);
      EXPECT_EQ(status, row.expected);
      tolvHanning(samplesArgument, row.n);
    }
    EXPECT_EQ(samples, original);
  }
  // Nothing resets the counters between rows, so this covers every call of the test.
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

// The scratch must be obtained before the first sample is multiplied; otherwise a refusal would
// leave the buffer partly windowed. The refusal is armed anew for each entry status, and the two
// add up to the count checked at the end.
TEST_F(WindowTest, RefusedScratchReportsOutOfMemoryAndLeavesTheSamples) {
  const std::vector<double> original = {1.0, 2.0, 3.0, 4.0};
  for (int32_t entry : {0, 7}) {
    std::vector<double> samples(original);
    int32_t status = entry;
    platform::failAllocation(1);
    nTOLVUX100_hanning(samples.data(), countOf(samples), &status);
    EXPECT_EQ(status, kStatusOutOfMemory) << "entered with " << entry;
    EXPECT_EQ(samples, original);
  }
  EXPECT_EQ(platform::allocationCounts().refused, 2u);
}

// ---- DC and AC estimation ------------------------------------------------------------------------

std::vector<double> sineOnOffset(int n) {
  std::vector<double> samples(static_cast<size_t>(n));
  // Five whole periods fit into n samples, so under the Hanning window the sine adds nothing to
  // the DC level, which stays 1.5. The windowed sine has variance 2 · 0.375, and dividing by 0.375
  // leaves 2, hence an AC level of √2.
  for (int i = 0; i < n; ++i) samples[i] = 1.5 + 2.0 * sin(2.0 * std::numbers::pi * 5.0 * i / n);
  return samples;
}

// Samples with the levels both estimators must give. The sample count is taken from the vector.
struct LevelCase {
  const char* label;
  std::vector<double> samples;
  double dc;
  double ac;
  double tolerance;  // 0: the bits are fixed by the window's recurrence
};

// For {3, 5} the window leaves {0, 5}, and 5 / 2 · 2 = 5 is the DC level. Less that level the
// samples are {-2, 0}, which window to zeros, so AC is 0. Eight threes give a DC level 2^-51 too
// low; that residue, windowed, has a deviation of √0.125 · 2^-51, and dividing by √0.375 gives the
// tiny AC level of about 1.155 · 2^-52.
const LevelCase kLevelCases[] = {
    {"one sample is windowed to zero", {4.0}, 0.0, 0.0, 0.0},
    {"two samples: factors 0 and 1", {3.0, 5.0}, 5.0, 0.0, 0.0},
    {"eight samples of 3: DC one unit below 3", std::vector<double>(8, 3.0), 0x1.7ffffffffffffp+1,
     0x1.279a74590331cp-52, 0.0},
    // Five readings: a reciprocal of the count, or 8/3 for the division by 0.375, rounds differently.
    {"five readings", {0.1, 0.2, 0.30000000000000004, 0.4, 0.5}, 0x1.6666666666666p-2, 0x1.22f90e782351ap-4, 0.0},
    {"sine of amplitude 2 on 1.5", sineOnOffset(64), 1.5, std::numbers::sqrt2, 1e-12},
};

// A tolerance of exactly 0.0 is a marker that selects the bit comparison, not a margin of zero.
void expectLevel(double expected, double actual, double tolerance) {
  if (tolerance == 0.0) {
    EXPECT_SAME_BITS_WHERE_TRIG_AGREES(expected, actual);
  } else {
    EXPECT_NEAR(expected, actual, tolerance);
  }
}

TEST_F(WindowTest, EstimatorsGiveTheWindowedLevelsFromOneCopy) {
  for (const LevelCase& row : kLevelCases) {
    SCOPED_TRACE(row.label);
    const std::vector<double> original(row.samples);
    const auto n = static_cast<uint32_t>(row.samples.size());
    const uint64_t copyBytes = 8u * static_cast<uint64_t>(n);

    platform::reset();
    double dc = kUntouched;
    int32_t status = 7;
    nTOLVUX100_estimateDC(row.samples.data(), n, &dc, &status);
    EXPECT_EQ(status, 7);
    expectLevel(row.dc, dc, row.tolerance);
    // One copy of n doubles, then the scratch of a two-term window, 2 · 32 = 64 bytes. The order
    // matters, as the failure tests address these requests by number.
    EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{copyBytes, 64}));

    platform::reset();
    double ac = kUntouched, dcOfBoth = kUntouched;
    nTOLVUX100_estimateACDC(row.samples.data(), n, &ac, &dcOfBoth, &status);
    EXPECT_EQ(status, 7);
    EXPECT_SAME_BITS(dc, dcOfBoth);
    expectLevel(row.ac, ac, row.tolerance);
    // The second window asks for its own 64 bytes, but there is no second copy: the AC pass fills
    // the first one again.
    EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{copyBytes, 64, 64}));

    // The plain entries come after the size check, so their requests do not enter it; the next
    // row's reset drops them.
    double plainDC = kUntouched, plainAC = kUntouched, plainDCOfBoth = kUntouched;
    estimateDC(row.samples.data(), n, &plainDC);
    estimateACDC(row.samples.data(), n, &plainAC, &plainDCOfBoth);
    EXPECT_SAME_BITS(dc, plainDC);
    EXPECT_SAME_BITS(dc, plainDCOfBoth);
    EXPECT_SAME_BITS(ac, plainAC);

    for (size_t i = 0; i < original.size(); ++i) EXPECT_SAME_BITS(original[i], row.samples[i]) << i;
  }
}

// What a failed or finished call leaves in an output: the preset value, 0.0, or the computed
// level.
enum class Output { untouched, zero, level };

// One way for an estimator call to end, with the status on entry, the planned refusals, and the
// state of each output afterwards.
struct Situation {
  const char* label;
  uint32_t n;
  int32_t entry;
  uint64_t failFrom;     // the first refused allocation of the call, 0 for none
  bool failOnce;         // only that one is refused
  bool secondPassOnly;   // the DC estimator takes no such allocation and succeeds
  int32_t expected;
  Output dc;
  Output ac;
};

// Request 1 is the copy, 2 the scratch of the DC window and 3 that of the AC window. The outputs
// show how far the call came: without a copy DC is not written at all, a refused first window sets
// it to zero, and a refused second one keeps the finished DC level while AC is zero.
const Situation kSituations[] = {
    {"no samples", 0, 0, 0, false, false, kStatusInvalidCount, Output::zero, Output::zero},
    {"no samples, positive status", 0, 7, 0, false, false, kStatusInvalidCount, Output::zero, Output::zero},
    {"copy refused", 8, 0, 1, true, false, kStatusOutOfMemory, Output::untouched, Output::zero},
    {"copy refused, positive status", 8, 7, 1, true, false, kStatusOutOfMemory, Output::untouched, Output::zero},
    {"copy and its re-fill refused", 8, 0, 1, false, false, kStatusOutOfMemory, Output::untouched, Output::zero},
    {"first window scratch refused", 8, 0, 2, true, false, kStatusOutOfMemory, Output::zero, Output::zero},
    {"second window scratch refused", 8, 0, 3, true, true, kStatusOutOfMemory, Output::level, Output::zero},
};

// Compares bits, so a negative zero does not pass for the zero of a failed call.
void expectOutput(Output expected, double level, double actual) {
  const double value = expected == Output::untouched ? kUntouched : expected == Output::zero ? 0.0 : level;
  EXPECT_SAME_BITS(value, actual);
}

// The reset comes first so that a refusal planned for an earlier call cannot reach this one. A
// failFrom of 0 then leaves all requests to succeed.
void planFailure(const Situation& row) {
  platform::reset();
  if (row.failFrom == 0) return;
  if (row.failOnce) {
    platform::failAllocation(row.failFrom);
  } else {
    platform::failAllocationsFrom(row.failFrom);
  }
}

TEST_F(WindowTest, EstimatorOutputsBySituation) {
  const std::vector<double> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  double level = kUntouched;
  // The reference level is taken before any refusal is planned.
  estimateDC(samples.data(), 8, &level);

  for (const Situation& row : kSituations) {
    SCOPED_TRACE(row.label);
    planFailure(row);
    double ac = kUntouched, dc = kUntouched;
    int32_t status = row.entry;
    nTOLVUX100_estimateACDC(samples.data(), row.n, &ac, &dc, &status);
    EXPECT_EQ(status, row.expected);
    expectOutput(row.dc, level, dc);
    expectOutput(row.ac, level, ac);
    EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u);

    // Planned afresh, since the call above has already made requests against the first plan.
    planFailure(row);
    dc = kUntouched;
    status = row.entry;
    nTOLVUX100_estimateDC(samples.data(), row.n, &dc, &status);
    // The DC estimator makes only two requests, so a refusal of the third never reaches it: it
    // succeeds and the entry status stands.
    EXPECT_EQ(status, row.secondPassOnly ? row.entry : row.expected);
    expectOutput(row.dc, level, dc);
  }
}

// A caller reusing its sample buffer for an output: each level is that of the call with outputs of their
// own, bit for bit, wherever in the samples the output lies, and no other sample changes. A level
// stored before the second pass has read the samples would change the AC level.
TEST_F(WindowTest, EstimatorOutputsMayAliasTheSamples) {
  const std::vector<double> original = {0.1, 2.5, -1.25, 3.0, 0.30000000000000004, 7.0, -0.5, 1e3, 4.0};
  const auto n = static_cast<uint32_t>(original.size());
  double ac = kUntouched, dc = kUntouched, dcAlone = kUntouched;
  estimateACDC(original.data(), n, &ac, &dc);
  estimateDC(original.data(), n, &dcAlone);

  // Every position is tried because one alone could hide a fault: sample 0 has window factor 0, so
  // a level stored there too early would not change the AC level.
  for (size_t j = 0; j < original.size(); ++j) {
    SCOPED_TRACE(::testing::Message() << "output at sample " << j);
    // Takes j from the loop, the one index where the call may have written.
    const auto expectOthersKept = [&](const std::vector<double>& samples) {
      for (size_t i = 0; i < samples.size(); ++i) {
        if (i != j) {
          EXPECT_SAME_BITS(original[i], samples[i]) << i;
        }
      }
    };
    std::vector<double> samples(original);
    double acOfAliased = kUntouched;
    int32_t status = 0;
    // The DC output lies in the samples. Stored before the second pass, it would be read back as
    // sample j, and that sample less the DC level would be 0.
    nTOLVUX100_estimateACDC(samples.data(), n, &acOfAliased, &samples[j], &status);
    EXPECT_EQ(status, 0);
    EXPECT_SAME_BITS(dc, samples[j]);
    EXPECT_SAME_BITS(ac, acOfAliased);
    expectOthersKept(samples);

    // Restores the sample that the previous call replaced with its level.
    samples = original;
    double dcOfAliased = kUntouched;
    nTOLVUX100_estimateACDC(samples.data(), n, &samples[j], &dcOfAliased, &status);
    EXPECT_SAME_BITS(dc, dcOfAliased);
    EXPECT_SAME_BITS(ac, samples[j]);
    expectOthersKept(samples);

    samples = original;
    nTOLVUX100_estimateDC(samples.data(), n, &samples[j], &status);
    EXPECT_SAME_BITS(dcAlone, samples[j]);
    expectOthersKept(samples);
    // The status runs through all three calls, so 0 here means that none of them failed.
    EXPECT_EQ(status, 0);
  }
}

// A count of 2^31 or more is handed to the window as signed and rejected there before any sample is
// touched; the arrays here hold only 8, so a window that took the count as unsigned would run off them.
TEST_F(WindowTest, DCPassRejectsCountsFrom2To31) {
  for (uint32_t n : {uint32_t{1} << 31, std::numeric_limits<uint32_t>::max()}) {
    const std::vector<double> samples(8, 2.0);
    // Filled with 3.0 against samples of 2.0, so even a partial copy would be noticed in the
    // comparison below.
    std::vector<double> copy(8, 3.0);
    double dc = kUntouched;
    int32_t status = 7;
    tolvuxu::internal::estimateDCThroughCopy(samples.data(), copy.data(), n, &dc, &status);
    EXPECT_EQ(status, kStatusInvalidCount) << n;
    // The rejected count still writes the output: DC becomes 0.0 instead of keeping its preset.
    EXPECT_SAME_BITS(0.0, dc);
    EXPECT_EQ(copy, std::vector<double>(8, 3.0));
  }
  // The copy buffer belongs to the caller here, and the window rejects the count before asking for
  // scratch, so no request is made.
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

// A count of 2^31 or more is refused before the copy of that many samples is asked for, so the status
// does not depend on the memory at hand: the stand-in would refuse such a copy here (an out-of-memory
// status), and no sample beyond the 8 given may be read.
TEST_F(WindowTest, EstimatorsRefuseCountsFrom2To31BeforeAnyStorage) {
  const std::vector<double> samples(8, 2.0);
  for (uint32_t n : {uint32_t{1} << 31, std::numeric_limits<uint32_t>::max()}) {
    for (int32_t entry : {0, 7}) {
      SCOPED_TRACE(::testing::Message() << "n " << n << ", entered with " << entry);
      // Reset for each entry status, so the request count at the end of the round belongs to these
      // four calls.
      platform::reset();
      platform::failAllocationsFrom(1);
      double ac = kUntouched, dc = kUntouched;
      int32_t status = entry;
      nTOLVUX100_estimateACDC(samples.data(), n, &ac, &dc, &status);
      EXPECT_EQ(status, kStatusInvalidCount);
      EXPECT_SAME_BITS(0.0, dc);
      EXPECT_SAME_BITS(0.0, ac);

      dc = kUntouched;
      status = entry;
      nTOLVUX100_estimateDC(samples.data(), n, &dc, &status);
      EXPECT_EQ(status, kStatusInvalidCount);
      EXPECT_SAME_BITS(0.0, dc);

      // The plain entries return no status, so the zeroed outputs are the only sign of the
      // refusal.
      double plainAC = kUntouched, plainDC = kUntouched, plainDCOfBoth = kUntouched;
      estimateACDC(samples.data(), n, &plainAC, &plainDCOfBoth);
      estimateDC(samples.data(), n, &plainDC);
      EXPECT_SAME_BITS(0.0, plainAC);
      EXPECT_SAME_BITS(0.0, plainDCOfBoth);
      EXPECT_SAME_BITS(0.0, plainDC);
      EXPECT_EQ(platform::allocationCounts().requests, 0u);
    }
  }
}

// With n = 0 both the pointers and the count are wrong, and the null argument must win. The
// outputs also differ by cause: a bad count zeroes them, a null pointer leaves them alone.
TEST_F(WindowTest, EstimatorsCheckPointersBeforeTheCount) {
  const double sample = 1.0;
  for (uint32_t n : {0u, 1u}) {
    double ac = kUntouched, dc = kUntouched;
    // Each bit makes one pointer null: 1 the samples, 2 the AC output, 4 the DC output. Masks 1 to
    // 7 are all combinations with at least one null; mask 5, for example, drops the samples and
    // the DC output.
    for (int mask = 1; mask < 8; ++mask) {
      int32_t status = 0;
      nTOLVUX100_estimateACDC(mask & 1 ? nullptr : &sample, n, mask & 2 ? nullptr : &ac, mask & 4 ? nullptr : &dc,
                              &status);
      EXPECT_EQ(status, kStatusNullArgument) << "n " << n << ", null mask " << mask;
    }
    // Two pointers here, so masks 1 to 3 suffice, and bit 2 now stands for the DC output.
    for (int mask = 1; mask < 4; ++mask) {
      int32_t status = 0;
      nTOLVUX100_estimateDC(mask & 1 ? nullptr : &sample, n, mask & 2 ? nullptr : &dc, &status);
      EXPECT_EQ(status, kStatusNullArgument) << "n " << n << ", null mask " << mask;
    }
    estimateACDC(nullptr, n, &ac, &dc);
    estimateDC(nullptr, n, &dc);
    // The same two variables were passed wherever a mask left an output valid, so this check
    // covers the calls with a status as well as the plain ones.
    EXPECT_SAME_BITS(kUntouched, ac);
    EXPECT_SAME_BITS(kUntouched, dc);
  }
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

}  // namespace
