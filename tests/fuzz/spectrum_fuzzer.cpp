// Fuzzes the real FFT and the power spectrum, their values against the straightforward transform that
// the spectrum suite keeps.
#include <bit>
#include <vector>

#include "fuzz_support.h"
#include "reference_real_fft.h"

using namespace tolvuxu::fuzz;

namespace {

constexpr int32_t kMostLog2 = 11;

struct Data {
  HeapArray<double> values;
  bool operator==(const Data&) const = default;
};

bool isPowerOfTwo(int32_t count) { return count > 0 && std::has_single_bit(static_cast<uint32_t>(count)); }

// A count and m: mostly a power of two with its logarithm, else any count up to 2^11 + 8 with an m
// near it, or any pair at all but a power of two beyond that. The array has exactly `count` elements
// whenever the count is one the routines may read; otherwise it has one.
struct Length {
  int32_t count;
  int32_t m;
  size_t arraySize;
};

Length decodeLength(FuzzInput& input) {
  Length length{};
  switch (input.byte() % 4) {
    case 0:
    case 1:
      length.m = input.byte() % (kMostLog2 + 1);
      length.count = int32_t{1} << length.m;
      break;
    case 2:
      length.count = input.bits<uint16_t>() % ((1 << kMostLog2) + 9);
      length.m = static_cast<int8_t>(input.byte()) % 16;
      break;
    default:
      length.count = static_cast<int32_t>(input.bits<uint32_t>());
      length.m = static_cast<int32_t>(input.bits<uint32_t>());
      break;
  }
  const int32_t mostReadable = (1 << kMostLog2) + 8;
  // A larger power of two would be transformed, past any array of a size that keeps runs fast.
  if (length.count > mostReadable && isPowerOfTwo(length.count)) length.count = mostReadable;
  const bool readable = length.count >= 1 && length.count <= mostReadable;
  length.arraySize = readable ? static_cast<size_t>(length.count) : 1;
  return length;
}

Data decodeData(FuzzInput& input, const Length& length) {
  return Data{samplesOrNull(input, length.arraySize)};
}

// The values of a transform or a spectrum of count = 2^m >= 2 samples, as the reference gives them
// (`reference` is reference::realFft or reference::powerSpectrum). The library forms its powers inside the
// transform's last stage, so a NaN may come out with another sign or payload than the reference's.
void requireReferenceValues(const Data& in, const Data& out, int32_t count,
                            void (*reference)(double* x, int64_t count, int32_t m)) {
  std::vector<double> expected(in.values.data(), in.values.data() + count);
  reference(expected.data(), count, std::countr_zero(static_cast<uint32_t>(count)));
  for (int32_t k = 0; k < count; ++k) FUZZ_REQUIRE(sameOrBothNaN(out.values[k], expected[k]));
}

void fuzzTransform(FuzzInput& input, const Trial& trial) {
  const Length length = decodeLength(input);
  const Data state = decodeData(input, length);
  const int32_t count = length.count;
  const int32_t m = length.m;
  checkEntryPoints(
      trial, state, [=](Data& s, int32_t* status) { nTOLVUX100_realFFT(s.values.data(), count, m, status); },
      [=](Data& s) { realFFT(s.values.data(), count, m); },
      [=](const Data& in, const Data& out, int32_t status) {
        if (!in.values.present()) return requireRejected(in, out, status, kStatusNullArgument);
        if (count < 2) {
          FUZZ_REQUIRE(status >= 0);
          FUZZ_REQUIRE(out == in);
          return;
        }
        if (!isPowerOfTwo(count) || m != std::countr_zero(static_cast<uint32_t>(count))) {
          return requireRejected(in, out, status, kStatusInvalidCount);
        }
        FUZZ_REQUIRE(status >= 0);
        FUZZ_REQUIRE(vexaru::test::allocationCounts().requests == 0);
        requireReferenceValues(in, out, count, tolvuxu::reference::realFft);
      },
      [](const Data&, const Data&, const Data&) { FUZZ_REQUIRE(!"the transform takes no storage"); });
}

void fuzzSpectrum(FuzzInput& input, const Trial& trial) {
  const Length length = decodeLength(input);
  const Data state = decodeData(input, length);
  const int32_t count = length.count;
  checkEntryPoints(
      trial, state, [=](Data& s, int32_t* status) { nTOLVUX100_computeSpectrum(s.values.data(), count, status); },
      [=](Data& s) { computeSpectrum(s.values.data(), count); },
      [=](const Data& in, const Data& out, int32_t status) {
        if (!in.values.present()) return requireRejected(in, out, status, kStatusNullArgument);
        if (count < 1 || (count > 1 && !isPowerOfTwo(count))) {
          return requireRejected(in, out, status, kStatusInvalidCount);
        }
        FUZZ_REQUIRE(status >= 0);
        if (count == 1) {
          FUZZ_REQUIRE(sameBits(out.values[0], in.values[0] * in.values[0]));
        } else {
          requireReferenceValues(in, out, count, tolvuxu::reference::powerSpectrum);
          for (int32_t k = 1; k < count; ++k) FUZZ_REQUIRE(sameBits(out.values[count - k], out.values[k]));
        }
      },
      [](const Data& in, const Data& out, const Data&) { FUZZ_REQUIRE(out == in); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneOf(data, size, {fuzzTransform, fuzzSpectrum});
}
