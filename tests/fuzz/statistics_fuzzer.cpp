// Fuzzes the statistics: both means, the population deviation, the duty cycle and the state levels.
#include "fuzz_support.h"

using namespace tolvuxu::fuzz;

namespace {

constexpr uint32_t kMostSamples = 512;

struct SamplesAndResult {
  HeapArray<double> samples;
  HeapArray<int32_t> integers;
  HeapArray<double> result;
  bool operator==(const SamplesAndResult&) const = default;
};

// The means and the deviation store kStatusNullArgument for a null array or result and otherwise write
// the result; a count of 0 is no error.
void judgeNullOrResult(const SamplesAndResult& input, const SamplesAndResult& output, int32_t status,
                       bool integerSamples) {
  const bool samplesPresent = integerSamples ? input.integers.present() : input.samples.present();
  if (!samplesPresent || !input.result.present()) return requireRejected(input, output, status, kStatusNullArgument);
  FUZZ_REQUIRE(status >= 0);
  FUZZ_REQUIRE(output.samples == input.samples && output.integers == input.integers);
}

// A count of any size goes with a null pointer, which the routine must refuse before reading; with
// every pointer given, the count is the arrays' size.
uint32_t countFor(FuzzInput& input, bool allPresent) {
  const uint32_t count = input.count(kMostSamples);
  return allPresent ? count % (kMostSamples + 1) : count;
}

size_t sizeFor(uint32_t count) { return count <= kMostSamples ? count : 1; }

void fuzzMeansAndDeviation(FuzzInput& input, const Trial& trial, int operation) {
  const bool integerSamples = operation == 1;
  const bool samplesPresent = input.byte() % 8 != 0;
  SamplesAndResult state;
  state.result = outputOrNull(input);
  const uint32_t count = countFor(input, samplesPresent && state.result.present());
  if (integerSamples) {
    state.integers = HeapArray<int32_t>(sizeFor(count), samplesPresent);
    for (size_t i = 0; samplesPresent && i < state.integers.size(); ++i) {
      state.integers[i] = static_cast<int32_t>(input.bits<uint32_t>());
    }
  } else {
    state.samples = HeapArray<double>(sizeFor(count), samplesPresent);
    for (size_t i = 0; samplesPresent && i < state.samples.size(); ++i) state.samples[i] = input.sample();
  }

  const auto judge = [integerSamples](const SamplesAndResult& in, const SamplesAndResult& out, int32_t status) {
    judgeNullOrResult(in, out, status, integerSamples);
  };
  const auto noneRefused = [](const SamplesAndResult&, const SamplesAndResult&, const SamplesAndResult&) {
    FUZZ_REQUIRE(!"the statistics take no storage");
  };
  switch (operation) {
    case 0:
      return checkEntryPoints(
          trial, state,
          [count](SamplesAndResult& s, int32_t* status) {
            nTOLVUX100_doubleMean(s.samples.data(), count, s.result.data(), status);
          },
          [count](SamplesAndResult& s) { tolvDoubleMean(s.samples.data(), count, s.result.data()); }, judge,
          noneRefused);
    case 1:
      return checkEntryPoints(
          trial, state,
          [count](SamplesAndResult& s, int32_t* status) {
            nTOLVUX100_int32Mean(s.integers.data(), count, s.result.data(), status);
          },
          [count](SamplesAndResult& s) { tolvSignedLongMean(s.integers.data(), count, s.result.data()); }, judge,
          noneRefused);
    default:
      return checkEntryPoints(
          trial, state,
          [count](SamplesAndResult& s, int32_t* status) {
            nTOLVUX100_populationStandardDeviation(s.samples.data(), count, s.result.data(), status);
          },
          [count](SamplesAndResult& s) {
            tolvPopulationStandardDeviation(s.samples.data(), count, s.result.data());
          },
          judge, noneRefused);
  }
}

void fuzzDutyCycle(FuzzInput& input, const Trial& trial) {
  const double threshold = input.sample();
  const bool samplesPresent = input.byte() % 8 != 0;
  SamplesAndResult state;
  state.result = outputOrNull(input);
  const uint32_t count = countFor(input, samplesPresent && state.result.present());
  state.samples = HeapArray<double>(sizeFor(count), samplesPresent);
  for (size_t i = 0; samplesPresent && i < state.samples.size(); ++i) state.samples[i] = input.sample();

  checkEntryPoints(
      trial, state,
      [=](SamplesAndResult& s, int32_t* status) {
        nTOLVUX100_doubleDutyCycleWithThreshold(s.samples.data(), threshold, count, s.result.data(), status);
      },
      [=](SamplesAndResult& s) {
        tolvDoubleDutyCycleWithThreshold(s.samples.data(), threshold, count, s.result.data());
      },
      [count](const SamplesAndResult& in, const SamplesAndResult& out, int32_t status) {
        if (count == 0) return requireRejected(in, out, status, kStatusInvalidCount);
        if (!in.samples.present() || !in.result.present()) {
          return requireRejected(in, out, status, kStatusNullArgument);
        }
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(out.samples == in.samples);
        FUZZ_REQUIRE(out.result[0] >= 0.0 && out.result[0] <= 1.0);
      },
      [](const SamplesAndResult&, const SamplesAndResult&, const SamplesAndResult&) {
        FUZZ_REQUIRE(!"the duty cycle takes no storage");
      });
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
      },
      [](const StateLevels&, const StateLevels&, const StateLevels&) {
        FUZZ_REQUIRE(!"the state levels take no storage");
      });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const int operation = input.byte() % 5;
  const Trial trial = Trial::decode(input);
  switch (operation) {
    case 0:
    case 1:
    case 2: fuzzMeansAndDeviation(input, trial, operation); break;
    case 3: fuzzDutyCycle(input, trial); break;
    default: fuzzStateLevels(input, trial); break;
  }
  return 0;
}
