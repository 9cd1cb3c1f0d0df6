// The known answers of the validation record: inputs of every routine whose result passes through no
// sine or cosine, and the bits the routine must give for them, as hexadecimal literals. The literals
// were computed by the reference implementations (reference/), never by the library under test, and
// tests/tolvux/known_answers_test.cpp recomputes each of them from those references.
// The version codes and the version check's lines at the end are the public header's own.
//
// The inputs are small but make the order of operations show: sums that round, sums beyond the double
// range, negative zeros, subnormal numbers, ties at a threshold and among the histogram's bins.
#ifndef TOLVUXU_MEASURE_VALIDATION_KNOWN_ANSWERS_H
#define TOLVUXU_MEASURE_VALIDATION_KNOWN_ANSWERS_H

#include <math.h>
#include <stdint.h>

#include <vector>

#include "tolvuxu.h"

namespace tolvuxu::measure::internal::validation {

// Samples and the one number a routine reduces them to: a mean or a deviation.
template <typename Sample>
struct ReductionCase {
  const char* label;
  std::vector<Sample> samples;
  double result;
};
using MeanCase = ReductionCase<double>;
using Int32MeanCase = ReductionCase<int32_t>;
using DeviationCase = ReductionCase<double>;

struct DutyCycleCase {
  const char* label;
  std::vector<double> samples;
  double threshold;
  double duty;
};

struct StateLevelsCase {
  const char* label;
  std::vector<double> samples;
  int32_t bins;
  std::vector<int32_t> histogram;
  double high, low, amplitude;
};

// A window of one coefficient: every sample times it, or for 1.0 every sample as it was.
struct OneTermWindowCase {
  const char* label;
  std::vector<double> samples;
  double coefficient;
  std::vector<double> windowed;
};

// Below 16 points the transform takes no twiddle factor from a sine or cosine: its butterflies add,
// subtract and multiply by the literal square root of one half only.
struct TransformCase {
  const char* label;
  std::vector<double> samples;  // 2^m of them
  int32_t m;
  std::vector<double> transform;  // realFFT's packed half-spectrum
  std::vector<double> spectrum;   // computeSpectrum's powers
};

struct LineFitCase {
  const char* label;
  std::vector<double> x, y;
  double slope, intercept;
};

struct PolyfitCase {
  const char* label;
  std::vector<double> x, y;
  int32_t order;
  std::vector<double> coefficients;
};

inline const std::vector<MeanCase> kMeanCases = {
    {"7 samples whose sum rounds", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 0x1.9999999999999p-2},
    // A product by the reciprocal of the count gives 0x1.999999999999ap-3.
    {"3 samples whose quotient is not a product by 1/3", {0.1, 0.2, 0.3}, 0x1.999999999999bp-3},
    {"a sum that loses and regains 1", {1e16, 1.0, -1e16, 1.0}, 0x1p-2},
    // The running sum starts from +0.0, which -0.0 added to leaves +0.0.
    {"negative zeros", {-0.0, -0.0, -0.0}, 0x0p+0},
    {"a subnormal quotient that rounds", {0x1p-1074, 0x1p-1074, 0.0}, 0x1p-1074},
};

inline const std::vector<Int32MeanCase> kInt32MeanCases = {
    {"7 samples whose sum passes 2^32", {2147483647, 2147483647, -5, 3, 2147483647, 11, 1}, 0x1.b6db6dbedb6dbp+29},
    {"the most negative values", {INT32_MIN, INT32_MIN, -1}, -0x1.55555556aaaabp+30},
};

inline const std::vector<DeviationCase> kDeviationCases = {
    {"7 samples", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, 0x1.9999999999999p-3},
    {"4 samples on a large offset", {100000000.1, 100000000.2, 100000000.4, 100000000.8}, 0x1.128787c6f7d82p-2},
    {"one sample", {-3.5}, 0x0p+0},
    // A product by the reciprocal of the count, or the squares summed fused, gives 0x1.24b64a2da5aep+2.
    {"6 samples whose quotient and squares round", {7.5, -7.0, 2.7, -3.0, 2.2, -0.1}, 0x1.24b64a2da5ae1p+2},
};

inline const std::vector<DutyCycleCase> kDutyCycleCases = {
    {"7 samples, ties and a NaN at threshold 0.5",
     {0.5, 0.4, NAN, 0.6, -0.0, 0.5, 0x1.fffffffffffffp-2},
     0.5,
     0x1.2492492492492p-1},
    {"6 samples, signed zeros at threshold 0", {-0.0, -1e-300, 0x1p-1074, 2.0, -2.0, 0.0}, 0.0, 0x1.5555555555555p-1},
    // 3/17 as a product by 1/17 gives 0x1.6969696969696p-3. 17 samples take the 16-sample vector body,
    // whose 13th sample is low and whose 17th is high: a body that skipped one, or read one further,
    // counts other samples.
    {"17 samples, the vector body's",
     {0.0, 0.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, 0.0},
     0.0,
     0x1.6969696969697p-3},
};

inline const std::vector<StateLevelsCase> kStateLevelsCases = {
    {"10 samples, 10 bins, ties among the bins",
     {0.1, 0.1, 0.2, 0.2, 0.5, 0.95, 0.95, 1.1, 1.1, 0.65},
     10,
     {2, 2, 0, 0, 1, 1, 0, 0, 2, 2},
     0x1.0cccccccccccdp+0,
     0x1.3333333333334p-3,
     0x1.ccccccccccccdp-1},
    {"7 negative and positive samples, 3 bins", {-2.5, -1.0, -1.0, 0.25, 3.0, 3.0, -2.5},
     3,
     {4, 1, 2},
     0x1.0aaaaaaaaaaaap+1,
     -0x1.9555555555556p+0,
     0x1.d555555555555p+1},
    // (k w + w/2) + minimum gives 0x1.851eb851eb84fp-4 for both levels.
    {"8 samples, 3 bins, a centre that rounds", {-0.95, -1.5, -0.06, -0.44, 2.09, -0.08, 0.33, -1.9},
     3,
     {3, 4, 1},
     0x1.851eb851eb850p-4,
     0x1.851eb851eb850p-4,
     0x0p+0},
    // 14 samples in 3 bins take the vector loops, four samples a step, and a tail of two: a conversion
    // that rounds in place of truncating puts 1.6 and 0.6 in other bins, and a maximum that takes the
    // running one as its first operand keeps the NaN of the last vector step, and the range is a NaN.
    {"14 samples, 3 bins, the vector loops' and a NaN",
     {0.0, 3.0, 1.6, 0.6, 2.9, 2.5, 0.25, 0.5, NAN, 1.2, 0.1, 2.2, 2.95, 0.7},
     3,
     {7, 2, 5},
     0x1.4p+1,
     0x1p-1,
     0x1p+1},
    // The width as a product by 1/bins gives other levels.
    {"9 samples, 10 bins, a width that rounds", {1.83, 0.7, 2.36, 1.82, 1.53, 1.98, -1.74, 1.14, -2.58},
     10,
     {1, 1, 0, 0, 0, 0, 1, 1, 3, 2},
     0x1.9e76c8b43957ep+0,
     -0x1.2a9fbe76c8b44p+1,
     0x1.f9db22d0e5603p+1},
    // The same samples times 2^1022: their range overflows, and the levels come from the samples scaled
    // down, where the width as a product by 1/bins gives other levels too.
    {"9 samples near the largest double, 10 bins",
     {1.83 * 0x1p1022, 0.7 * 0x1p1022, 2.36 * 0x1p1022, 1.82 * 0x1p1022, 1.53 * 0x1p1022, 1.98 * 0x1p1022,
      -1.74 * 0x1p1022, 1.14 * 0x1p1022, -2.58 * 0x1p1022},
     10,
     {1, 1, 0, 0, 0, 0, 1, 1, 3, 2},
     0x1.9e76c8b43957ep+1022,
     -0x1.2a9fbe76c8b44p+1023,
     0x1.f9db22d0e5603p+1023},
};

inline const std::vector<OneTermWindowCase> kOneTermWindowCases = {
    {"1 term 0.75, 8 samples",
     {1.0, 0.1, -0.0, 0x1p-1074, 3.0, -7.3, 1e308, 0x1.fffffffffffffp+1023},
     0.75,
     {0x1.8p-1, 0x1.3333333333334p-4, -0x0p+0, 0x1p-1074, 0x1.2p+1, -0x1.5e66666666666p+2, 0x1.ab36d48e1acfp+1022,
      0x1.7ffffffffffffp+1023}},
    {"1 term 1.0, 5 samples", {0.1, -0.0, 0x1p-1074, -INFINITY, 5.0},
     1.0,
     {0x1.999999999999ap-4, -0x0p+0, 0x1p-1074, -INFINITY, 0x1.4p+2}},
};

inline const std::vector<TransformCase> kTransformCases = {
    {"2 points",
     {0.1, 0.7},
     1,
     {0x1.9999999999999p-1, -0x1.3333333333333p-1},
     {0x1.47ae147ae147ap-3, 0x1.70a3d70a3d70ap-4}},
    {"4 points",
     {0.1, -0.2, 0.7, 1e-3},
     2,
     {0x1.33b645a1cac08p-1, -0x1.3333333333333p-1, 0x1.ff7ced916872ap-1, 0x1.9ba5e353f7ceep-3},
     {0x1.71deacc92146ap-6, 0x1.9a02b841248d8p-6, 0x1.fef9fcb0c026bp-5, 0x1.9a02b841248d8p-6}},
    {"8 points",
     {0.1, 0.2, 0.3, -0.4, 0.5, 0.6, -0.7, 0x1p-1074},
     3,
     {0x1.3333333333334p-1, -0x1.9999999999999p-2, 0x1p+0, -0x1.999999999999bp-2, -0x1.999999999999ap-3,
      0x1.90d0c28ffb186p+0, -0x1.3333333333334p+0, -0x1.bcbcf5c0139eap-2},
     {0x1.70a3d70a3d70cp-8, 0x1.64ff0a387928ep-8, 0x1.3851eb851eb86p-5, 0x1.4e4166670555ep-5, 0x1.47ae147ae147cp-11,
      0x1.4e4166670555ep-5, 0x1.3851eb851eb86p-5, 0x1.64ff0a387928ep-8}},
};

inline const std::vector<LineFitCase> kLineFitCases = {
    {"5 points", {0.1, 0.2, 0.3, 0.4, 0.5}, {0.1, 0.35, 0.5, 0.95, 1.1}, 0x1.4ccccccccccdp+1, -0x1.70a3d70a3d71p-3},
    // x^2 and x y overflow: the points are fitted scaled by powers of two.
    {"3 points whose sums overflow", {1e300, 2e300, 3e300}, {1e300, 3e300, 4e300}, 0x1.8p+0, -0x1.fdafb60009cb9p+994},
    // The slope as a product by 1/D gives -0x1.ce434a9b10178p+1.
    {"6 points, a slope quotient that rounds", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {1.83, 1.93, 1.51, 1.16, -1.9, 1.67},
     -0x1.ce434a9b10177p+1, 0x1.260f04c756b2dp+1},
    // The same points times 2^600, whose squares overflow: the scaled quotient rounds alike.
    {"6 points whose squares overflow, a slope quotient that rounds",
     {0.1 * 0x1p600, 0.2 * 0x1p600, 0.3 * 0x1p600, 0.4 * 0x1p600, 0.5 * 0x1p600, 0.6 * 0x1p600},
     {1.83 * 0x1p600, 1.93 * 0x1p600, 1.51 * 0x1p600, 1.16 * 0x1p600, -1.9 * 0x1p600, 1.67 * 0x1p600},
     -0x1.ce434a9b10177p+1, 0x1.260f04c756b2dp+601},
    // x near 2^1001, y near 2^-58: the sums overflow, and the slope, scaled back by 2^-1059, comes out
    // subnormal through the scaling's steps below the normal range.
    {"3 points whose slope is subnormal", {1.0 * 0x1p1000, 2.0 * 0x1p1000, 3.0 * 0x1p1000},
     {1.0 * 0x1p-60, 3.1 * 0x1p-60, 4.2 * 0x1p-60}, 0x0.0000000006666p-1022, -0x1.bbbbbbbbbbbabp-62},
    // The intercept as a product by 1/D rounds otherwise.
    {"4 points, an intercept quotient that rounds", {0.1, 0.2, 0.3, 0.4}, {1.64, -0.29, -1.72, -0.76},
     -0x1.1428f5c28f5bfp+3, 0x1.dfffffffffff9p+0},
    // Sxy summed with each product fused gives other bits.
    {"5 points, products that round in Sxy", {0.1, 0.2, 0.3, 0.4, 0.5}, {0.29, -0.63, 1.76, 1.61, 0.61},
     0x1.70a3d70a3d70cp+1, -0x1.16872b020c4ap-3},
};

inline const std::vector<PolyfitCase> kPolyfitCases = {
    {"order 2, 6 points", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6}, {1.0, 0.5, 0.3, 0.4, 0.8, 1.5}, 2,
     {0x1.cccccccccccd3p+0, -0x1.3000000000001p+3, 0x1.e000000000001p+3}},
    {"order 1, 4 points", {-1.0, 0.0, 1.0, 2.0}, {0.1, 1.1, 1.9, 3.2}, 1, {0x1.11eb851eb852p+0, 0x1.028f5c28f5c29p+0}},
    {"order 0, 3 points", {0.1, 0.2, 0.7}, {0.1, 0.2, 0.7}, 0, {0x1.5555555555556p-2}},
    // Scattered points, whose rotations meet pivots larger than the element they remove: the rotation
    // length's quotient as a product by the reciprocal rounds otherwise.
    {"order 2, 6 scattered points", {-2.2, -0.9, -0.5, -1.9, 2.3, -1.4}, {0.1, 1.6, 1.9, -0.3, 1.7, 0.8}, 2,
     {0x1.10a2e1b88aa2ep+1, 0x1.e888b9d870025p-2, -0x1.245e25038cdabp-2}},
    // Order 3: the back substitution's sums have three terms, whose other order rounds otherwise.
    {"order 3, 7 points", {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}, {1.2, -1.2, 1.2, -1.9, -2.0, 0.5, -0.0}, 3,
     {0x1.141d41d41d41ep+1, -0x1.a124924924928p+3, 0x1.218618618618fp+3, 0x1.0aaaaaaaaaaa2p+3}},
};

// ---- Versions: the codes the header documents, and the line a failed check issues ----------------

inline constexpr uint32_t kCurrentVersionCode = 0x1260C000u;           // 18.6.0f0
inline constexpr uint32_t kOldestCompatibleVersionCode = 0x01004000u;  // 1.0.0a0

// compareVersion with a status of 0 on entry; `line` is null where nothing may be printed.
struct VersionCheckCase {
  const char* label;
  uint32_t newest, oldest;
  const char* component;
  int32_t status;
  const char* line;
};

inline const std::vector<VersionCheckCase> kVersionCheckCases = {
    {"the installed range", kCurrentVersionCode, kOldestCompatibleVersionCode, "tolvux validate", 0, nullptr},
    {"an inverted range", 0x00000001u, 0xFFFFFFFFu, "tolvux validate", kStatusBadVersionRange,
     "[tolvuxu] version check failed with status = -50000. Component 'tolvux validate' desires the range "
     "255.15.15f16383 - 0.0.0d1 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
    {"a range below the oldest compatible version", 0x01003FFFu, 0x01000000u, "tolvux validate",
     kStatusLibraryTooNew,
     "[tolvuxu] version check failed with status = -50253. Component 'tolvux validate' desires the range "
     "1.0.0d0 - 1.0.0d16383 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
    {"a range above this build, no component named", 0xFFFFFFFFu, 0x1260C001u, nullptr, kStatusLibraryTooOld,
     "[tolvuxu] version check failed with status = -50252. The calling component desires the range "
     "18.6.0f1 - 255.15.15f16383 however the installed range is 1.0.0a0 - 18.6.0f0\n"},
};

}  // namespace tolvuxu::measure::internal::validation

#endif  // TOLVUXU_MEASURE_VALIDATION_KNOWN_ANSWERS_H
