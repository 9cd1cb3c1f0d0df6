// Fuzzes the cosine-sum and Hanning windows and the DC and AC estimators built on them, their values
// against the straightforward versions that the window suites keep.
#include <vector>

#include "fuzz_support.h"
#include "reference_window.h"

using namespace tolvuxu::fuzz;

namespace {

constexpr int32_t kMostSamples = 512;
// Past the term counts the library steps in locals (up to 8), to those it steps where they lie.
constexpr int32_t kMostTerms = 16;
const double kHanning[] = {0.5, 0.5};

struct Window {
  HeapArray<double> samples;
  HeapArray<double> coefficients;
  bool operator==(const Window&) const = default;
};

std::vector<double> valuesOf(const HeapArray<double>& array) {
  return std::vector<double>(array.data(), array.data() + array.size());
}

// The samples as the straightforward window leaves them, the identity window of a lone 1.0 included.
void requireWindowed(const Window& in, const Window& out, int32_t n) {
  std::vector<double> expected = valuesOf(in.samples);
  tolvuxu::reference::cosineWindow(expected.data(), n, valuesOf(in.coefficients));
  for (int32_t i = 0; i < n; ++i) FUZZ_REQUIRE(sameOrBothNaN(out.samples[i], expected[i]));
}

void fuzzCosineWindow(FuzzInput& input, const Trial& trial, bool hanning) {
  int32_t n = input.signedCount(kMostSamples);
  int32_t k = hanning ? 2 : input.signedCount(kMostTerms);
  Window state;
  state.samples = HeapArray<double>(1, input.byte() % 8 != 0);
  state.coefficients = HeapArray<double>(1, hanning || input.byte() % 8 != 0);
  // Counts the window refuses before reading may be anything; those it reads fit the arrays.
  const bool refusedCount = n < 1 || k < 1;
  const bool reads = !refusedCount && state.samples.present() && state.coefficients.present();
  if (reads) {
    n = 1 + (n - 1) % kMostSamples;
    k = 1 + (k - 1) % kMostTerms;
    state.samples = HeapArray<double>(static_cast<size_t>(n), true);
    for (int32_t i = 0; i < n; ++i) state.samples[i] = input.sample();
    state.coefficients = HeapArray<double>(static_cast<size_t>(k), true);
    for (int32_t j = 0; j < k; ++j) state.coefficients[j] = hanning ? kHanning[j] : input.sample();
    // The identity window is worth reaching often.
    if (k == 1 && input.byte() % 2 == 0) state.coefficients[0] = 1.0;
  }

  const auto judge = [=](const Window& in, const Window& out, int32_t status) {
    if (refusedCount) return requireRejected(in, out, status, kStatusInvalidCount);
    if (!reads) return requireRejected(in, out, status, kStatusNullArgument);
    FUZZ_REQUIRE(status >= 0);
    if (k == 1 && in.coefficients[0] == 1.0) {
      FUZZ_REQUIRE(out == in);
      FUZZ_REQUIRE(vexaru::test::allocationCounts().requests == 0);
    }
    FUZZ_REQUIRE(out.coefficients == in.coefficients);
    requireWindowed(in, out, n);
  };
  const auto judgeRefused = [](const Window& in, const Window& out, const Window&) { FUZZ_REQUIRE(out == in); };

  if (hanning) {
    checkEntryPoints(
        trial, state, [n](Window& s, int32_t* status) { nTOLVUX100_hanning(s.samples.data(), n, status); },
        [n](Window& s) { tolvHanning(s.samples.data(), n); }, judge, judgeRefused);
  } else {
    checkEntryPoints(
        trial, state,
        [n, k](Window& s, int32_t* status) {
          nTOLVUX100_genCosWin(s.samples.data(), n, s.coefficients.data(), k, status);
        },
        [n, k](Window& s) { tolvGenCosWin(s.samples.data(), n, s.coefficients.data(), k); }, judge, judgeRefused);
  }
}

struct Estimate {
  HeapArray<double> samples;
  HeapArray<double> ac, dc;
  bool operator==(const Estimate&) const = default;
};

// The DC level of the DC estimator alone: the combined one gives its bits, a NaN's among them.
double dcLevel(const HeapArray<double>& samples, uint32_t n) {
  double dc = 0.0;
  int32_t status = 0;
  nTOLVUX100_estimateDC(samples.data(), n, &dc, &status);
  FUZZ_REQUIRE(status == 0);
  return dc;
}

void fuzzEstimators(FuzzInput& input, const Trial& trial, bool withAC) {
  Estimate state;
  state.ac = withAC ? outputOrNull(input) : HeapArray<double>();
  state.dc = outputOrNull(input);
  const bool samplesPresent = input.byte() % 8 != 0;
  // With a null pointer the count is never looked at; otherwise it sizes the copy and must fit.
  const bool pointersPresent = samplesPresent && state.dc.present() && (!withAC || state.ac.present());
  uint32_t n = input.count(kMostSamples);
  if (pointersPresent) n %= kMostSamples + 1;
  state.samples = HeapArray<double>(pointersPresent ? n : 1, samplesPresent);
  for (size_t i = 0; pointersPresent && i < n; ++i) state.samples[i] = input.sample();

  const auto judge = [=](const Estimate& in, const Estimate& out, int32_t status) {
    if (!pointersPresent) return requireRejected(in, out, status, kStatusNullArgument);
    FUZZ_REQUIRE(out.samples == in.samples);
    if (n == 0) {
      FUZZ_REQUIRE(status == kStatusInvalidCount);
      FUZZ_REQUIRE(sameBits(out.dc[0], 0.0));
      FUZZ_REQUIRE(!withAC || sameBits(out.ac[0], 0.0));
      return;
    }
    FUZZ_REQUIRE(status >= 0);
    const std::vector<double> samples = valuesOf(in.samples);
    const double dc = tolvuxu::reference::estimateDC(samples);
    FUZZ_REQUIRE(sameOrBothNaN(out.dc[0], dc));
    if (withAC) {
      FUZZ_REQUIRE(sameOrBothNaN(out.ac[0], tolvuxu::reference::estimateAC(samples, dc)));
      FUZZ_REQUIRE(sameBits(out.dc[0], dcLevel(in.samples, n)));
    }
  };
  // Refused storage leaves 0.0 in the AC output; the DC output is untouched when the copy was refused,
  // 0.0 when the first window's scratch was, and the level when only the second window's was.
  const auto judgeRefused = [=](const Estimate& in, const Estimate& out, const Estimate& reference) {
    FUZZ_REQUIRE(out.samples == in.samples);
    FUZZ_REQUIRE(!withAC || sameBits(out.ac[0], 0.0));
    const double dc = out.dc[0];
    FUZZ_REQUIRE(sameBits(dc, in.dc[0]) || sameBits(dc, 0.0) || (withAC && sameBits(dc, reference.dc[0])));
  };

  if (withAC) {
    checkEntryPoints(
        trial, state,
        [n](Estimate& s, int32_t* status) {
          nTOLVUX100_estimateACDC(s.samples.data(), n, s.ac.data(), s.dc.data(), status);
        },
        [n](Estimate& s) { estimateACDC(s.samples.data(), n, s.ac.data(), s.dc.data()); }, judge, judgeRefused);
  } else {
    checkEntryPoints(
        trial, state,
        [n](Estimate& s, int32_t* status) { nTOLVUX100_estimateDC(s.samples.data(), n, s.dc.data(), status); },
        [n](Estimate& s) { estimateDC(s.samples.data(), n, s.dc.data()); }, judge, judgeRefused);
  }
}

void fuzzCosineSumWindow(FuzzInput& input, const Trial& trial) { fuzzCosineWindow(input, trial, false); }
void fuzzHanningWindow(FuzzInput& input, const Trial& trial) { fuzzCosineWindow(input, trial, true); }
void fuzzDCLevel(FuzzInput& input, const Trial& trial) { fuzzEstimators(input, trial, false); }
void fuzzACAndDCLevels(FuzzInput& input, const Trial& trial) { fuzzEstimators(input, trial, true); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneOf(data, size, {fuzzCosineSumWindow, fuzzHanningWindow, fuzzDCLevel, fuzzACAndDCLevels});
}
