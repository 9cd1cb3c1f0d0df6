// Fuzzes the statistics: both means, the population deviation, the duty cycle and the state levels,
// the last two against the sample-by-sample versions that the statistics suites keep.
#include <vector>

#include "fuzz_support.h"
#include "reference_statistics.h"

using namespace tolvuxu::fuzz;

namespace {

constexpr uint32_t kMostSamples = 512;

template <typename Element>
struct SamplesAndResult {
  HeapArray<Element> samples;
  HeapArray<double> result;
  bool operator==(const SamplesAndResult&) const = default;
};

// A count of any size goes with a null pointer, which the routine must refuse before reading; with
// every pointer given, the count is the array's size.
template <typename Element>
SamplesAndResult<Element> decodeSamplesAndResult(FuzzInput& input, uint32_t& count) {
  const bool samplesPresent = input.byte() % 8 != 0;
  SamplesAndResult<Element> state;
  state.result = outputOrNull(input);
  count = input.count(kMostSamples);
  if (samplesPresent && state.result.present()) count %= kMostSamples + 1;
  state.samples = HeapArray<Element>(count <= kMostSamples ? count : 1, samplesPresent);
  for (size_t i = 0; samplesPresent && i < state.samples.size(); ++i) {
    if constexpr (std::is_same_v<Element, double>) {
      state.samples[i] = input.sample();
    } else {
      state.samples[i] = static_cast<Element>(input.bits<uint32_t>());
    }
  }
  return state;
}

template <typename State>
void noneRefused(const State&, const State&, const State&) {
  FUZZ_REQUIRE(!"the statistics take no storage");
}

// The means and the deviation: kStatusNullArgument for a null array or result, otherwise the result
// is written (a count of 0 is no error).
template <typename Element>
void fuzzReduction(FuzzInput& input, const Trial& trial,
                   void (*statusChained)(const Element*, uint32_t, double*, int32_t*),
                   void (*plain)(const Element*, uint32_t, double*)) {
  uint32_t count = 0;
  const SamplesAndResult<Element> state = decodeSamplesAndResult<Element>(input, count);
  using State = SamplesAndResult<Element>;
  checkEntryPoints(
      trial, state,
      [=](State& s, int32_t* status) { statusChained(s.samples.data(), count, s.result.data(), status); },
      [=](State& s) { plain(s.samples.data(), count, s.result.data()); },
      [](const State& in, const State& out, int32_t status) {
        if (!in.samples.present() || !in.result.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.samples == in.samples);
      },
      noneRefused<State>);
}

void fuzzDoubleMean(FuzzInput& input, const Trial& trial) {
  fuzzReduction(input, trial, nTOLVUX100_doubleMean, tolvDoubleMean);
}

void fuzzInt32Mean(FuzzInput& input, const Trial& trial) {
  fuzzReduction(input, trial, nTOLVUX100_int32Mean, tolvSignedLongMean);
}

void fuzzDeviation(FuzzInput& input, const Trial& trial) {
  fuzzReduction(input, trial, nTOLVUX100_populationStandardDeviation, tolvPopulationStandardDeviation);
}

void fuzzDutyCycle(FuzzInput& input, const Trial& trial) {
  const double threshold = input.sample();
  uint32_t count = 0;
  const SamplesAndResult<double> state = decodeSamplesAndResult<double>(input, count);
  using State = SamplesAndResult<double>;
  checkEntryPoints(
      trial, state,
      [=](State& s, int32_t* status) {
        nTOLVUX100_doubleDutyCycleWithThreshold(s.samples.data(), threshold, count, s.result.data(), status);
      },
      [=](State& s) { tolvDoubleDutyCycleWithThreshold(s.samples.data(), threshold, count, s.result.data()); },
      [count, threshold](const State& in, const State& out, int32_t status) {
        if (count == 0) return requireRejected(in, out, status, kStatusInvalidCount);
        if (!in.samples.present() || !in.result.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.samples == in.samples);
        FUZZ_REQUIRE(sameBits(out.result[0], tolvuxu::reference::dutyCycle(in.samples.data(), count, threshold)));
      },
      noneRefused<State>);
}

struct StateLevels {
  HeapArray<double> samples;
  HeapArray<int32_t> histogram;
  HeapArray<double> high, low, amplitude;
  bool operator==(const StateLevels&) const = default;
};

// The samples have no spread when the first is finite and none compares above or below it. (Equal
// infinities have a NaN range, which is not flat.)
bool isFlat(const HeapArray<double>& samples, int32_t count) {
  const double first = samples[0];
  if (!isfinite(first)) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (samples[i] > first || samples[i] < first) return false;
  }
  return true;
}

void fuzzStateLevels(FuzzInput& input, const Trial& trial) {
  int32_t numSamples = input.signedCount(static_cast<int32_t>(kMostSamples));
  int32_t bins = input.signedCount(64);
  // A count the routine refuses before reading may be anything; one it reads must fit the arrays.
  const bool refusedCount = numSamples <= 0 || bins <= 0;
  if (!refusedCount) {
    numSamples = 1 + (numSamples - 1) % static_cast<int32_t>(kMostSamples);
    bins = 1 + (bins - 1) % 4096;
  }
  StateLevels state;
  state.samples = samplesOrNull(input, refusedCount ? 1 : static_cast<size_t>(numSamples));
  state.histogram = HeapArray<int32_t>(refusedCount ? 1 : static_cast<size_t>(bins), input.byte() % 8 != 0);
  for (size_t k = 0; state.histogram.present() && k < state.histogram.size(); ++k) state.histogram[k] = 0x5a5a5a5a;
  state.high = outputOrNull(input);
  state.low = outputOrNull(input);
  state.amplitude = outputOrNull(input);

  checkEntryPoints(
      trial, state,
      [=](StateLevels& s, int32_t* status) {
        nTOLVUX100_findStateHisto(s.samples.data(), numSamples, bins, s.histogram.data(), s.high.data(),
                                  s.low.data(), s.amplitude.data(), status);
      },
      [=](StateLevels& s) {
        return tolvFindStateHisto(s.samples.data(), numSamples, bins, s.histogram.data(), s.high.data(),
                                  s.low.data(), s.amplitude.data());
      },
      [=](const StateLevels& in, const StateLevels& out, int32_t status) {
        if (!in.samples.present() || !in.histogram.present() || !in.high.present() || !in.low.present() ||
            !in.amplitude.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        if (refusedCount) return requireRejected(in, out, status, kStatusInvalidCount);
        if (isFlat(in.samples, numSamples)) return requireRejected(in, out, status, kStatusFlatSignal);
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.samples == in.samples);
        int64_t counted = 0;
        for (int32_t k = 0; k < bins; ++k) {
          FUZZ_REQUIRE(out.histogram[k] >= 0);
          counted += out.histogram[k];
        }
        FUZZ_REQUIRE(counted == numSamples);
        FUZZ_REQUIRE(sameBits(out.amplitude[0], out.high[0] - out.low[0]));
        // Bins and levels as the sample-by-sample reference has them, where the bins leave the double
        // range too.
        const auto expected = tolvuxu::reference::stateLevels(in.samples.data(), numSamples, bins);
        FUZZ_REQUIRE(expected.status == 0);
        FUZZ_REQUIRE(std::vector<int32_t>(out.histogram.data(), out.histogram.data() + bins) == expected.histogram);
        FUZZ_REQUIRE(sameOrBothNaN(out.high[0], expected.high));
        FUZZ_REQUIRE(sameOrBothNaN(out.low[0], expected.low));
        FUZZ_REQUIRE(sameOrBothNaN(out.amplitude[0], expected.amplitude));
      },
      noneRefused<StateLevels>);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneOf(data, size, {fuzzDoubleMean, fuzzInt32Mean, fuzzDeviation, fuzzDutyCycle, fuzzStateLevels});
}
