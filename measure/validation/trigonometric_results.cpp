// Results through sine and cosine: the cosine-sum windows, the DC and AC levels through the Hanning
// window, the real FFT and the power spectrum. Their bits are defined through this machine's sin and
// cos, so no kept answer can hold them; each is held twice instead:
//  - to the bits of the reference implementation (reference/), run here on the same sin and cos;
//  - within a bound of the closed form (the cosine sum, the DFT, the levels of a signal built with
//    known ones), computed in long double: the bound follows how the algorithm's rounding errors
//    grow, so that the record shows how far inside it the library stays, and a wrong sign,
//    coefficient or angle, which is many orders of magnitude beyond it, fails.
// The C library supplies the long double cosl and sinl: 64-bit significands on x86-64, glibc
// and mingw-w64 alike, 2^-64 relative where the bounds below allow u/16 = 2^-57 for them.
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "reference_real_fft.h"
#include "reference_window.h"
#include "tolvuxu.h"
#include "validation_record.h"

namespace tolvuxu::measure::internal::validation {
namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// The unit roundoff u = 2^-53: a double operation's result is within u of the exact one, relatively.
constexpr long double kUnit = 0x1p-53L;
// The closed forms' own error, relative to the scale of the bound's terms: their long double
// operations are within 2^-64, a few of them in a row.
constexpr long double kClosedFormError = kUnit / 16;

// Samples in [-1, 1) that every platform draws alike: the top 53 bits of a 64-bit linear
// congruential sequence, scaled exactly.
std::vector<double> drawnSamples(size_t count, uint64_t seed) {
  std::vector<double> samples(count);
  uint64_t state = seed;
  for (double& sample : samples) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    sample = static_cast<double>(state >> 11) * 0x1p-52 - 1.0;
  }
  return samples;
}

std::string shortText(long double value) {
  char text[32];
  snprintf(text, sizeof text, "%.2g", static_cast<double>(value));
  return text;
}

// The errors of one result against their bounds. The check passes while every error lies within its
// bound (a NaN error never does), and its detail names the error nearest its bound.
class BoundTally {
 public:
  void add(long double error, long double bound, int64_t where = -1) {
    const bool within = error <= bound;
    allWithin_ = allWithin_ && within;
    long double ratio = bound > 0.0L ? error / bound : 0.0L;
    if (!within && !(ratio > 1.0L)) ratio = INFINITY;  // a NaN error, or an error beyond a zero bound
    if (ratio > ratio_) {
      ratio_ = ratio;
      error_ = error;
      bound_ = bound;
      where_ = where;
    }
  }

  Check check(std::string name) const {
    Check result{std::move(name), allWithin_, {}};
    result.detail = (where_ >= 0 ? "largest error/bound at [" + std::to_string(where_) + "]: " : "error ") +
                    shortText(error_) + " (" + shortText(ratio_) + " of bound " + shortText(bound_) + ")";
    return result;
  }

 private:
  bool allWithin_ = true;
  long double ratio_ = -1.0L;
  long double error_ = 0.0L;
  long double bound_ = 0.0L;
  int64_t where_ = -1;
};

std::string countText(int64_t n) { return "n = " + std::to_string(n); }

// ---- Windows ------------------------------------------------------------------------------------

// The window W_i = Σ_k (-1)^k a_k cos(2πki/n), the angle's index product reduced mod n exactly.
std::vector<long double> cosineSum(const std::vector<double>& coefficients, int32_t n) {
  std::vector<long double> window(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    long double sum = 0.0L;
    for (size_t k = 0; k < coefficients.size(); ++k) {
      const long double turn = static_cast<long double>((static_cast<int64_t>(k) * i) % n) / n;
      sum += (k % 2 == 0 ? 1.0L : -1.0L) * coefficients[k] * cosl(2.0L * kPi * turn);
    }
    window[i] = sum;
  }
  return window;
}

// The bound on |w_i - W_i| for the computed window factor w_i (the window applied to ones).
//
// Term k >= 1 turns by θ = 2πk/n through the rotation recurrence (c, s) <- (c - (cα + sβ),
// s - (sα - cβ)) from (±a_k, 0), where α = 2 sin²(πk/n) and β = sin(2πk/n); factor i and factor n - i
// take j = min(i, n - i) steps. Its error grows linearly in j from two sources:
//  - each step rounds two products, their sum and the difference, at most u(|c'| + 2(|c|α + |s||β|))
//    in each part: a vector of norm at most √2 u a_k (1 + 2(α + |β|)). A rotation keeps the norm of
//    the errors already made, so j steps leave at most j of these.
//  - the computed α and β miss 1 - cos θ and sin θ: their arguments kπ/n and 2kπ/n are within 2.4u
//    relatively (π's double 0.35u, the product by k and the quotient by n u each), sin within an ulp
//    (2u relatively), so |δβ| <= 2.4uθ + 2u|β| and |δα| <= 4.8uθ|sin(θ/2)| + 5uα. The step's map
//    lies within |δα| + |δβ| of the exact rotation (in norm), which adds a_k(|δα| + |δβ|) a step.
// That map's norm, at most 1 + |δα| + |δβ|, grows the earlier errors by less than 0.1 % over any of
// the counts here. The sum of the t terms' parts adds (t - 1) u Σ a_k, hence
//   |w_i - W_i| <= 1.001 u Σ_k a_k ((t - 1) + j g_k) + (u/16) Σ_k a_k,
//   g_k = √2 (1 + 2(α + |β|)) + 2.4θ + 2|β| + 4.8θ|sin(θ/2)| + 5α   (g_0 = 0: term 0 never turns),
// the last term for the long double closed form.
class WindowBound {
 public:
  WindowBound(const std::vector<double>& coefficients, int32_t n) {
    const long double terms = static_cast<long double>(coefficients.size());
    long double total = 0.0L;
    for (size_t k = 0; k < coefficients.size(); ++k) {
      const long double a = fabsl(coefficients[k]);
      total += a;
      if (k == 0) continue;
      const long double theta = 2.0L * kPi * static_cast<long double>(k) / n;
      const long double halfSine = fabsl(sinl(theta / 2.0L));
      const long double alpha = 2.0L * halfSine * halfSine;
      const long double beta = fabsl(sinl(theta));
      const long double growth = std::numbers::sqrt2_v<long double> * (1.0L + 2.0L * (alpha + beta)) +
                                 2.4L * theta + 2.0L * beta + 4.8L * theta * halfSine + 5.0L * alpha;
      perStep_ += a * growth;
    }
    fixed_ = 1.001L * kUnit * (terms - 1.0L) * total + kClosedFormError * total;
    perStep_ *= 1.001L * kUnit;
    n_ = n;
  }

  long double at(int64_t i) const { return fixed_ + static_cast<long double>(std::min(i, n_ - i)) * perStep_; }

 private:
  long double fixed_ = 0.0L;
  long double perStep_ = 0.0L;
  int64_t n_ = 1;
};

struct WindowCase {
  const char* name;
  std::vector<double> coefficients;
};

// Hamming, Blackman, Blackman–Harris (four terms, -92 dB), Heinzel's HFT144D flat top (seven) and his
// HFT248D (eleven): past eight terms the recurrence steps its tables where they lie, a path of its own.
const WindowCase kWindows[] = {
    {"Hamming", {0.54, 0.46}},
    {"Blackman", {0.42, 0.5, 0.08}},
    {"Blackman-Harris", {0.35875, 0.48829, 0.14128, 0.01168}},
    {"HFT144D flat top", {1.0, 1.96760033, 1.57983607, 0.81123644, 0.22583558, 0.02773848, 0.00090360}},
    {"HFT248D flat top",
     {1.0, 1.985844164102, 1.791176438506, 1.282075284005, 0.667777530266, 0.240160796576, 0.056656381764,
      0.008134974479, 0.000624544650, 0.000019808998, 0.000000132974}},
};

// Odd and even, none to a few turns and long windows.
constexpr int32_t kWindowCounts[] = {1, 2, 3, 16, 1001, 4096};

Check statusRefused(std::string name, int32_t status) {
  return {std::move(name), false, "status " + std::to_string(status)};
}

// One window at one count, through both entry points: the status-chained one on drawn samples must
// give the reference's bits, the plain one on ones (the window's own factors) must lie within the
// cosine sum's bound. `what` names the window and the count in both checks.
template <typename Chained, typename Plain>
void addWindowCheckPair(Section& section, const std::vector<double>& coefficients, int32_t n, uint64_t seed,
                        const std::string& what, const char* chainedName, Chained chained, const char* plainName,
                        Plain plain) {
  const std::vector<double> samples = drawnSamples(static_cast<size_t>(n), seed);
  std::vector<double> expected(samples);
  tolvuxu::reference::cosineWindow(expected.data(), n, coefficients);
  std::vector<double> computed(samples);
  int32_t status = 0;
  chained(computed.data(), &status);
  const std::string bitsName = chainedName + (", " + what) + ": reference bits";
  section.checks.push_back(status != 0 ? statusRefused(bitsName, status) : sameBits(bitsName, expected, computed));

  std::vector<double> factors(static_cast<size_t>(n), 1.0);
  plain(factors.data());
  const std::vector<long double> closed = cosineSum(coefficients, n);
  const WindowBound bound(coefficients, n);
  BoundTally tally;
  for (int64_t i = 0; i < n; ++i) tally.add(fabsl(factors[i] - closed[i]), bound.at(i), i);
  section.checks.push_back(tally.check(plainName + (", " + what) + ": within the cosine sum's bound"));
}

void addWindowChecks(Section& section) {
  for (const int32_t n : kWindowCounts) {
    addWindowCheckPair(
        section, {0.5, 0.5}, n, 0x5eed0001u + static_cast<uint64_t>(n), countText(n), "nTOLVUX100_hanning",
        [n](double* x, int32_t* status) { nTOLVUX100_hanning(x, n, status); }, "tolvHanning",
        [n](double* x) { tolvHanning(x, n); });
  }
  for (const WindowCase& window : kWindows) {
    const double* coefficients = window.coefficients.data();
    const auto terms = static_cast<int32_t>(window.coefficients.size());
    const std::string label = std::to_string(terms) + " terms (" + window.name + "), ";
    for (const int32_t n : kWindowCounts) {
      addWindowCheckPair(
          section, window.coefficients, n, 0x5eed0100u + static_cast<uint64_t>(n * 8 + terms), label + countText(n),
          "nTOLVUX100_genCosWin",
          [=](double* x, int32_t* status) { nTOLVUX100_genCosWin(x, n, coefficients, terms, status); },
          "tolvGenCosWin", [=](double* x) { tolvGenCosWin(x, n, coefficients, terms); });
    }
  }
}

// ---- DC and AC levels -----------------------------------------------------------------------------

// The signal x_i = D + A cos(2π f i/n + φ) with f = 5 cycles, rounded once from long double. With the
// exact Hanning window W (mean 1/2, harmonics 0 and ±1; W² has 0 to ±2) and f, 2f outside 0, ±1, ±2
// mod n, the estimators' exact values are the signal's levels: twice the mean of W x is D, and the
// windowed DC-free signal has mean 0 and mean square A² 3/16, which over the window's 3/8 is the RMS
// A²/2.
constexpr long double kLevelDC = 0.25L;
constexpr long double kLevelAmplitude = 2.0L;
constexpr int32_t kLevelCycles = 5;
// Counts that no power of two divides as well as powers of two: a quotient by the count as a product
// with its reciprocal rounds otherwise on some of them.
constexpr int32_t kLevelCounts[] = {13, 16, 100, 1001, 4096};

std::vector<double> signalOfKnownLevels(int32_t n) {
  std::vector<double> samples(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const long double turn = static_cast<long double>((kLevelCycles * i) % n) / n;
    samples[i] = static_cast<double>(kLevelDC + kLevelAmplitude * cosl(2.0L * kPi * turn + 0.3L));
  }
  return samples;
}

// The bounds on |dc - D| and |ac - A/√2|, with M = |D| + A bounding every sample and B_i the Hanning
// window's bound above (mean B̄). The samples are within 1.01 uM of the signal.
//  DC: the products w_i x_i are within M (B_i + 2.02u) of W_i x_i, the running sum of n of them adds
//    (n - 1) u Σ|w_i x_i| <= 1.001 (n - 1) u M n/2, the quotient by n u|D|/2 (the doubling is exact):
//    E_dc = 1.001 M (2B̄ + (n + 4) u) + 1.01 u|D|.
//  AC: y_i = w_i (x_i - dc) is within e_i = B_i M + E_dc + 3.03 uM of W_i (x_i - D); their mean within
//    ē = mean e + 0.51 (n - 1) uM of 0; y_i - ȳ within h_i = e_i + ē + uM. The root of the sum of
//    squares is within ‖h‖₂ of the exact one, and the sum's n roundings, the quotient, the root and
//    the last three operations (the square, the quotient by 0.375 and its root) add (n + 7)/2 u of the
//    result:
//    E_ac = √(mean h²) / √0.375 + 1.01 ((n + 7)/2) u A/√2.
struct LevelBounds {
  long double dc = 0.0L;
  long double ac = 0.0L;
};

LevelBounds levelBounds(int32_t n) {
  const WindowBound window({0.5, 0.5}, n);
  const long double count = n;
  const long double largest = fabsl(kLevelDC) + kLevelAmplitude;
  long double meanBound = 0.0L;
  for (int64_t i = 0; i < n; ++i) meanBound += window.at(i);
  meanBound /= count;
  LevelBounds bounds;
  bounds.dc = 1.001L * largest * (2.0L * meanBound + (count + 4.0L) * kUnit) + 1.01L * kUnit * fabsl(kLevelDC);
  const long double fixedPart = bounds.dc + 3.03L * kUnit * largest;
  const long double meanError = largest * meanBound + fixedPart + 0.51L * (count - 1.0L) * kUnit * largest;
  long double squares = 0.0L;
  for (int64_t i = 0; i < n; ++i) {
    const long double h = window.at(i) * largest + fixedPart + meanError + kUnit * largest;
    squares += h * h;
  }
  const long double rms = kLevelAmplitude / std::numbers::sqrt2_v<long double>;
  bounds.ac = sqrtl(squares / count) / sqrtl(0.375L) + 1.01L * ((count + 7.0L) / 2.0L) * kUnit * rms;
  return bounds;
}

void addLevelChecks(Section& section) {
  for (const int32_t n : kLevelCounts) {
    const std::vector<double> samples = signalOfKnownLevels(n);
    const auto count = static_cast<uint32_t>(n);
    const double expectedDC = tolvuxu::reference::estimateDC(samples);
    const double expectedAC = tolvuxu::reference::estimateAC(samples, expectedDC);
    double dc = 0.0, ac = 0.0, acdcDC = 0.0;
    estimateDC(samples.data(), count, &dc);
    estimateACDC(samples.data(), count, &ac, &acdcDC);
    section.checks.push_back(sameBits("estimateDC, " + countText(n) + ": reference bits", expectedDC, dc));
    section.checks.push_back(sameBits("estimateACDC, " + countText(n) + ": reference bits of ac and dc",
                                      std::vector<double>{expectedAC, expectedDC}, std::vector<double>{ac, acdcDC}));
    // The status-chained forms, which the measurement library calls, the same bits and the status kept.
    double chainedDC = 0.0, chainedAC = 0.0, chainedACDC = 0.0;
    int32_t dcStatus = 0, acdcStatus = 0;
    nTOLVUX100_estimateDC(samples.data(), count, &chainedDC, &dcStatus);
    nTOLVUX100_estimateACDC(samples.data(), count, &chainedAC, &chainedACDC, &acdcStatus);
    const std::string dcName = "nTOLVUX100_estimateDC, " + countText(n) + ": reference bits";
    section.checks.push_back(dcStatus != 0 ? statusRefused(dcName, dcStatus) : sameBits(dcName, expectedDC, chainedDC));
    const std::string acdcName = "nTOLVUX100_estimateACDC, " + countText(n) + ": reference bits of ac and dc";
    section.checks.push_back(acdcStatus != 0 ? statusRefused(acdcName, acdcStatus)
                                             : sameBits(acdcName, std::vector<double>{expectedAC, expectedDC},
                                                        std::vector<double>{chainedAC, chainedACDC}));
    const LevelBounds bounds = levelBounds(n);
    BoundTally dcTally, acTally;
    dcTally.add(fabsl(dc - kLevelDC), bounds.dc);
    acTally.add(fabsl(ac - kLevelAmplitude / std::numbers::sqrt2_v<long double>), bounds.ac);
    section.checks.push_back(dcTally.check("estimateDC, " + countText(n) + ": within the bound of the DC level"));
    section.checks.push_back(acTally.check("estimateACDC, " + countText(n) + ": within the bound of the AC level"));
  }
}

// ---- The real FFT and the power spectrum ----------------------------------------------------------

struct Transform {
  std::vector<long double> re, im;  // X_k for k = 0 .. n/2
};

// X_k = Σ_j x_j e^(-2πi jk/n) in long double over the nonzero samples, the index product reduced mod
// n exactly and the angles' cosines and sines taken from one table.
Transform exactTransform(const std::vector<double>& x) {
  const auto n = static_cast<int64_t>(x.size());
  std::vector<long double> cosine(static_cast<size_t>(n)), sine(static_cast<size_t>(n));
  for (int64_t t = 0; t < n; ++t) {
    const long double angle = 2.0L * kPi * static_cast<long double>(t) / n;
    cosine[t] = cosl(angle);
    sine[t] = sinl(angle);
  }
  std::vector<int64_t> nonzero;
  for (int64_t j = 0; j < n; ++j) {
    if (x[j] != 0.0) nonzero.push_back(j);
  }
  Transform transform;
  transform.re.assign(static_cast<size_t>(n / 2 + 1), 0.0L);
  transform.im.assign(static_cast<size_t>(n / 2 + 1), 0.0L);
  for (int64_t k = 0; k <= n / 2; ++k) {
    long double re = 0.0L, im = 0.0L;
    for (const int64_t j : nonzero) {
      const int64_t t = j * k % n;
      re += x[j] * cosine[t];
      im -= x[j] * sine[t];
    }
    transform.re[k] = re;
    transform.im[k] = im;
  }
  return transform;
}

// The bound on ‖X̂ - X‖₂ over the whole two-sided spectrum, which is at least the norm of the packed
// result's error; ‖X‖₂ = √n ‖x‖₂.
//
// Its form is that of the bound for a fast transform of m stages, ‖X̂ - X‖₂ <= ‖X‖₂ Σ_s η_s with
// η_s = μ_s + γ_4(√2 + μ_s) for twiddles within μ_s (Higham, Accuracy and Stability of Numerical
// Algorithms, Theorem 24.2, radix 2). The split radix's L-shaped butterfly takes each output through
// at most two twiddle products and four roundings, and scales some of its inputs by 2 where radix 2
// scales all by √2: a factor 2 on η_s covers both, so η_s = 2 (μ_s + 6u).
//
// The twiddles of the stage of length L >= 16 are the cosines and sines of a and 3a, where a runs
// through step, 2 step, ..., (L/8 - 1) step by additions a = a + step, step = 2π/L being π/2's double
// (within 0.35u) halved. Each addition rounds by at most half an ulp of a < π/4 < 1, u/2, so the
// angles drift linearly: group g's a is within 0.35u π/4 + (g - 1) u/2, its 3a within three times
// that and 2u (3a < 4), and sin and cos add an ulp of their result, u. The largest group,
// g = L/8 - 1, gives μ_s <= u (3L/16 + 1). The stage of length 8 multiplies by √2/2's double alone
// (0.44u): μ_s = u/2 there; the stages of lengths 2 and 4 have no twiddle.
long double transformBound(const std::vector<double>& x, int32_t m) {
  long double squares = 0.0L;
  for (const double value : x) squares += static_cast<long double>(value) * value;
  long double sum = 0.0L;
  for (int32_t stage = 0; stage < m; ++stage) {
    const long double length = ldexpl(1.0L, stage + 1);
    const long double twiddleError = length >= 16 ? kUnit * (3.0L * length / 16.0L + 1.0L) : length == 8 ? kUnit / 2 : 0;
    sum += 2.0L * (twiddleError + 6.0L * kUnit);
  }
  return sqrtl(static_cast<long double>(x.size()) * squares) * (sum + kClosedFormError);
}

struct TransformCase {
  int32_t m;
  bool sparse;  // 64 impulses at scattered places instead of a full signal
};

// Up to 1024 points the exact transform is a direct DFT of drawn samples, n²/2 terms. For 65536 that
// would be 2^31 terms: there the signal is a sum of 64 impulses of drawn heights at drawn places, whose
// exact transform Σ_j x_j e^(-2πi jk/n) has 64 terms a bin, every bin checked; its bits are still held
// to the reference on a full drawn signal.
constexpr TransformCase kTransforms[] = {{4, false}, {5, false}, {10, false}, {16, true}};

std::vector<double> boundedSignal(const TransformCase& row) {
  const size_t n = size_t{1} << row.m;
  if (!row.sparse) return drawnSamples(n, 0xff70000u + static_cast<uint64_t>(row.m));
  std::vector<double> signal(n, 0.0);
  const std::vector<double> heights = drawnSamples(64, 0xff71000u);
  const std::vector<double> places = drawnSamples(64, 0xff72000u);
  for (size_t j = 0; j < 64; ++j) signal[static_cast<size_t>((places[j] + 1.0) * 0.5 * n)] = heights[j];
  return signal;
}

void addTransformChecks(Section& section) {
  for (const TransformCase& row : kTransforms) {
    const int32_t n = int32_t{1} << row.m;
    const std::vector<double> samples = drawnSamples(static_cast<size_t>(n), 0xff60000u + static_cast<uint64_t>(row.m));

    std::vector<double> expected(samples), computed(samples);
    tolvuxu::reference::realFft(expected.data(), n, row.m);
    int32_t status = 0;
    nTOLVUX100_realFFT(computed.data(), n, row.m, &status);
    const std::string fftBits = "nTOLVUX100_realFFT, " + countText(n) + ": reference bits";
    section.checks.push_back(status != 0 ? statusRefused(fftBits, status) : sameBits(fftBits, expected, computed));

    std::vector<double> expectedPowers(samples), powers(samples);
    tolvuxu::reference::powerSpectrum(expectedPowers.data(), n, row.m);
    nTOLVUX100_computeSpectrum(powers.data(), n, &status);
    const std::string spectrumBits = "nTOLVUX100_computeSpectrum, " + countText(n) + ": reference bits";
    section.checks.push_back(status != 0 ? statusRefused(spectrumBits, status)
                                         : sameBits(spectrumBits, expectedPowers, powers));

    const std::vector<double> signal = boundedSignal(row);
    const Transform exact = exactTransform(signal);
    const long double bound = transformBound(signal, row.m);
    std::vector<double> transform(signal);
    realFFT(transform.data(), n, row.m);
    long double squares = 0.0L;
    for (int64_t k = 0; k <= n / 2; ++k) {
      const long double re = transform[k] - exact.re[k];
      const long double im = k == 0 || k == n / 2 ? exact.im[k] : transform[n - k] - exact.im[k];
      squares += re * re + im * im;
    }
    BoundTally fftTally;
    fftTally.add(sqrtl(squares), bound);
    const std::string what = row.sparse ? ", 64 impulses" : "";
    section.checks.push_back(fftTally.check("realFFT, " + countText(n) + what + ": within the DFT's bound (L2)"));

    // Each bin's error is within the whole error's norm, E: the power |X̂_k|²/n² is within
    // ((2|X_k| + E) E + 2.01u (|X_k| + E)²)/n², the squares and their sum rounded (the scale 1/n² is
    // exact).
    std::vector<double> spectrum(signal);
    computeSpectrum(spectrum.data(), n);
    const long double size = n;
    BoundTally spectrumTally;
    for (int64_t k = 0; k < n; ++k) {
      const int64_t bin = k <= n / 2 ? k : n - k;
      const long double magnitudeSquared = exact.re[bin] * exact.re[bin] + exact.im[bin] * exact.im[bin];
      const long double magnitude = sqrtl(magnitudeSquared);
      const long double power = magnitudeSquared / (size * size);
      const long double powerBound =
          ((2.0L * magnitude + bound) * bound + 2.01L * kUnit * (magnitude + bound) * (magnitude + bound)) / (size * size);
      spectrumTally.add(fabsl(spectrum[k] - power), powerBound + kClosedFormError * power, k);
    }
    section.checks.push_back(
        spectrumTally.check("computeSpectrum, " + countText(n) + what + ": within the bound of |DFT|^2/n^2"));
  }
}

}  // namespace

Section trigonometricResults() {
  Section section{"trigonometric_results", "Results through sine and cosine", {}};
  addWindowChecks(section);
  addLevelChecks(section);
  addTransformChecks(section);
  return section;
}

}  // namespace tolvuxu::measure::internal::validation
