// The C++ interface as a C++ caller meets it: tolvuxu.hpp alone, built as C++17 and as C++20 with
// -Wconversion -Werror. Each operation is held to its C entry point on the C suite's inputs and on
// seeded ones: the same status and, where the call succeeds, the same bits.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/address_space_cap.h"
#include "support/bit_exact.h"
#include "support/random_samples.h"
#include "tolvuxu.hpp"

namespace {

using tolvuxu::StatusChain;
using tolvuxu::test::bitsOf;
using tolvuxu::test::describe;

// The arguments of one case, for every operation at once.
struct Inputs {
  // Goes into SCOPED_TRACE next to the entry point's name, so a failure inside the double loop
  // says which input it came from.
  std::string label;
  // Read by every operation but the int32 mean. The in-place entry points work on a copy, so one
  // Inputs serves the whole table.
  std::vector<double> samples;
  // Used by the int32 mean alone. Its length need not follow from the samples: the first case has
  // four samples and two integers.
  std::vector<int32_t> integers;
  double threshold;
  // May be 0, which the library has to refuse. The C side still allocates one bin for it.
  int32_t bins;
  std::vector<double> coefficients;
  // The lengths have to match. A mismatch makes the fits throw std::invalid_argument, which the
  // comparison test does not catch.
  std::vector<double> x;  // as many as the samples, which are the y values
  // May be negative or too high for the number of points; such cases check that the refusal
  // carries the same status on every route.
  int32_t order;
};

// What a call left: the status and its results, integers converted (exactly) to double.
struct Outcome {
  // Starts at 0 before each C call. Negative means failure, and the values are then not compared.
  int32_t status;
  std::vector<double> values;
};

// The wrapper hands the library a pointer to something for an empty range; so does the C side here.
template <typename T>
const T* at(const std::vector<T>& values) {
  // An empty vector's data() may be null, and a null pointer could be refused as such before the
  // count of 0 is looked at. The address of a static element keeps the count the thing being
  // judged.
  static const T nothing{};
  return values.empty() ? &nothing : values.data();
}
double* at(std::vector<double>& values) {
  static double nothing = 0.0;
  return values.empty() ? &nothing : values.data();
}

// The explicit cast is what -Wconversion asks for. The range is not checked here, which holds
// because the longest input of the tests that use it has 1024 elements.
uint32_t unsignedCount(size_t size) { return static_cast<uint32_t>(size); }
// The same for the entry points whose count is an int32_t.
int32_t signedCount(size_t size) { return static_cast<int32_t>(size); }
// Gives the logarithm rounded down. For 8 the tests 2, 4 and 8 pass and 16 does not, so m is 3;
// for 5 it is 2; for 0 and 1 it is 0. A length that is no power of two still gets a plausible m,
// which leaves the refusal to the library.
int32_t log2Of(size_t size) {
  int32_t m = 0;
  while ((size_t{2} << m) <= size) ++m;
  return m;
}

// One operation by its three routes. The lambdas in the table capture nothing, so they convert to
// plain function pointers and the table needs no std::function.
struct Operation {
  // Compared as a string with what Error::function() and the chain's function() report, so it must
  // be spelled exactly as the wrapper spells it.
  const char* entryPoint;
  Outcome (*viaC)(const Inputs&);
  std::vector<double> (*viaFunction)(const Inputs&);           // the free function, which throws
  std::vector<double> (*viaChain)(StatusChain&, const Inputs&);  // the chain's, in place where it can be
};

// Turns a scalar result into a vector, so that sameValues and allNaN can treat all operations
// alike.
std::vector<double> one(double value) { return {value}; }
// Flattens the levels in a fixed order: low, high, amplitude, then the bins, so value 3 in a
// failure message is the first bin. A failed chain's empty histogram leaves just the three levels,
// which allNaN can then check.
std::vector<double> levelsOf(const tolvuxu::StateLevels& levels) {
  std::vector<double> values = {levels.low, levels.high, levels.amplitude};
  for (const int32_t count : levels.histogram) values.push_back(count);
  return values;
}
// Each row pairs the C call with the wrapper's two forms. The results must be listed in the same
// order in all three lambdas, since they are compared by position.
const Operation kOperations[] = {
    {"nTOLVUX100_doubleMean",
     [](const Inputs& in) {
       // The vector is given its one element up front, because the C call writes through the
       // address of values[0].
       Outcome out{0, {0.0}};
       nTOLVUX100_doubleMean(at(in.samples), unsignedCount(in.samples.size()), &out.values[0], &out.status);
       return out;
     },
     [](const Inputs& in) { return one(tolvuxu::mean(in.samples)); },
     [](StatusChain& chain, const Inputs& in) { return one(chain.mean(in.samples)); }},
    {"nTOLVUX100_int32Mean",
     [](const Inputs& in) {
       // The result is a double although the input is int32_t, so the outcome needs no conversion
       // for this row.
       Outcome out{0, {0.0}};
       nTOLVUX100_int32Mean(at(in.integers), unsignedCount(in.integers.size()), &out.values[0], &out.status);
       return out;
     },
     [](const Inputs& in) { return one(tolvuxu::mean(in.integers)); },
     [](StatusChain& chain, const Inputs& in) { return one(chain.mean(in.integers)); }},
    {"nTOLVUX100_populationStandardDeviation",
     [](const Inputs& in) {
       Outcome out{0, {0.0}};
       nTOLVUX100_populationStandardDeviation(at(in.samples), unsignedCount(in.samples.size()), &out.values[0],
                                              &out.status);
       return out;
     },
     [](const Inputs& in) { return one(tolvuxu::standardDeviation(in.samples)); },
     [](StatusChain& chain, const Inputs& in) { return one(chain.standardDeviation(in.samples)); }},
    {"nTOLVUX100_doubleDutyCycleWithThreshold",
     [](const Inputs& in) {
       // The threshold is passed before the count here, while the wrapper takes the range first
       // and then the threshold.
       Outcome out{0, {0.0}};
       nTOLVUX100_doubleDutyCycleWithThreshold(at(in.samples), in.threshold, unsignedCount(in.samples.size()),
                                               &out.values[0], &out.status);
       return out;
     },
     [](const Inputs& in) { return one(tolvuxu::dutyCycle(in.samples, in.threshold)); },
     [](StatusChain& chain, const Inputs& in) { return one(chain.dutyCycle(in.samples, in.threshold)); }},
    {"nTOLVUX100_findStateHisto",
     [](const Inputs& in) {
       // At least one element is kept, so that data() is a real pointer when bins is 0 or less.
       // The call then gets the odd bin count itself and not a null histogram that could be
       // refused first.
       std::vector<int32_t> histogram(static_cast<size_t>(in.bins > 0 ? in.bins : 1));
       double high = 0.0, low = 0.0, amplitude = 0.0;
       Outcome out{0, {}};
       // The C call takes high before low, but StateLevels lists low first. Swapping either order
       // would compare the wrong levels with each other.
       nTOLVUX100_findStateHisto(at(in.samples), signedCount(in.samples.size()), in.bins, histogram.data(), &high, &low,
                                 &amplitude, &out.status);
       // Filled in on failure too. That does no harm, as the test looks at these values when the
       // status is not negative.
       out.values = levelsOf({low, high, amplitude, histogram});
       return out;
     },
     [](const Inputs& in) { return levelsOf(tolvuxu::stateLevels(in.samples, in.bins)); },
     [](StatusChain& chain, const Inputs& in) { return levelsOf(chain.stateLevels(in.samples, in.bins)); }},
    {"nTOLVUX100_genCosWin",
     [](const Inputs& in) {
       // The call overwrites its samples, so the outcome starts as a copy of them and ends as the
       // result.
       Outcome out{0, in.samples};
       nTOLVUX100_genCosWin(at(out.values), signedCount(out.values.size()), at(in.coefficients),
                            signedCount(in.coefficients.size()), &out.status);
       return out;
     },
     [](const Inputs& in) { return tolvuxu::cosineWindow(in.samples, in.coefficients); },
     [](StatusChain& chain, const Inputs& in) {
       // The input is const and shared by the other operations, so the in-place form works on a
       // copy of its own.
       std::vector<double> data = in.samples;
       chain.cosineWindowInPlace(data, in.coefficients);
       // After a failed in-place call the vector may still hold ordinary samples, which would not
       // pass allNaN. An empty vector marks the failure in the same way as the chain's returning
       // forms do.
       return chain.failed() ? std::vector<double>{} : data;
     }},
    {"nTOLVUX100_hanning",
     [](const Inputs& in) {
       Outcome out{0, in.samples};
       nTOLVUX100_hanning(at(out.values), signedCount(out.values.size()), &out.status);
       return out;
     },
     [](const Inputs& in) { return tolvuxu::hanning(in.samples); },
     [](StatusChain& chain, const Inputs& in) {
       std::vector<double> data = in.samples;
       chain.hanningInPlace(data);
       return chain.failed() ? std::vector<double>{} : data;
     }},
    {"nTOLVUX100_estimateDC",
     [](const Inputs& in) {
       Outcome out{0, {0.0}};
       nTOLVUX100_estimateDC(at(in.samples), unsignedCount(in.samples.size()), &out.values[0], &out.status);
       return out;
     },
     [](const Inputs& in) { return one(tolvuxu::estimateDC(in.samples)); },
     [](StatusChain& chain, const Inputs& in) { return one(chain.estimateDC(in.samples)); }},
    {"nTOLVUX100_estimateACDC",
     [](const Inputs& in) {
       Outcome out{0, {0.0, 0.0}};
       // The AC estimate comes first and the DC estimate second, the order in which the two
       // lambdas below list the fields of AcDc.
       nTOLVUX100_estimateACDC(at(in.samples), unsignedCount(in.samples.size()), &out.values[0], &out.values[1],
                               &out.status);
       return out;
     },
     [](const Inputs& in) {
       const tolvuxu::AcDc levels = tolvuxu::estimateACDC(in.samples);
       return std::vector<double>{levels.ac, levels.dc};
     },
     [](StatusChain& chain, const Inputs& in) {
       const tolvuxu::AcDc levels = chain.estimateACDC(in.samples);
       return std::vector<double>{levels.ac, levels.dc};
     }},
    {"nTOLVUX100_realFFT",
     [](const Inputs& in) {
       Outcome out{0, in.samples};
       // The C entry point wants the logarithm as well as the length, and the wrapper takes the
       // range alone. For six samples it gets 6 and 2, and has to refuse the pair.
       nTOLVUX100_realFFT(at(out.values), signedCount(out.values.size()), log2Of(out.values.size()), &out.status);
       return out;
     },
     [](const Inputs& in) { return tolvuxu::realFFT(in.samples); },
     [](StatusChain& chain, const Inputs& in) {
       std::vector<double> data = in.samples;
       chain.realFFTInPlace(data);
       return chain.failed() ? std::vector<double>{} : data;
     }},
    {"nTOLVUX100_computeSpectrum",
     [](const Inputs& in) {
       Outcome out{0, in.samples};
       nTOLVUX100_computeSpectrum(at(out.values), signedCount(out.values.size()), &out.status);
       return out;
     },
     [](const Inputs& in) { return tolvuxu::powerSpectrum(in.samples); },
     [](StatusChain& chain, const Inputs& in) {
       std::vector<double> data = in.samples;
       chain.powerSpectrumInPlace(data);
       return chain.failed() ? std::vector<double>{} : data;
     }},
    {"nTOLVUX100_linearFitCoefFor",
     [](const Inputs& in) {
       Outcome out{0, {0.0, 0.0}};
       // x comes before y, and the slope before the intercept. The count is that of x, which is
       // why both ranges must have the same length.
       nTOLVUX100_linearFitCoefFor(at(in.x), at(in.samples), unsignedCount(in.x.size()), &out.values[0],
                                   &out.values[1], &out.status);
       return out;
     },
     [](const Inputs& in) {
       const tolvuxu::Line line = tolvuxu::linearFit(in.x, in.samples);
       return std::vector<double>{line.slope, line.intercept};
     },
     [](StatusChain& chain, const Inputs& in) {
       const tolvuxu::Line line = chain.linearFit(in.x, in.samples);
       return std::vector<double>{line.slope, line.intercept};
     }},
    {"nTOLVUX100_polyfit",
     [](const Inputs& in) {
       // A polynomial of order 3 has four coefficients. Order -1 would ask for none, so one slot
       // is kept to have a valid pointer for the call that is to be refused.
       Outcome out{0, std::vector<double>(static_cast<size_t>(in.order + 1 > 0 ? in.order + 1 : 1))};
       nTOLVUX100_polyfit(at(in.x), at(in.samples), signedCount(in.x.size()), out.values.data(), in.order,
                          &out.status);
       return out;
     },
     [](const Inputs& in) { return tolvuxu::polyfit(in.x, in.samples, in.order); },
     [](StatusChain& chain, const Inputs& in) { return chain.polyfit(in.x, in.samples, in.order); }},
};

// Gives distinct, rising x values for the fits. Steps of 0.125 are exact in binary: four values
// are -1, -0.875, -0.75 and -0.625.
std::vector<double> ramp(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = static_cast<double>(i) * 0.125 - 1.0;
  return x;
}

// Derives the int32 input from the double samples, thousandths as whole numbers: 0.75 becomes 750,
// and the rest is cut off toward zero.
std::vector<int32_t> integersFrom(const std::vector<double>& samples) {
  std::vector<int32_t> integers;
  for (const double sample : samples) {
    // The bounds keep the product within 2e9, below the int32_t maximum of 2147483647, because
    // converting a double that does not fit is undefined. A NaN fails both comparisons and an
    // infinity one of them, so these become INT32_MIN.
    integers.push_back(sample > -2e6 && sample < 2e6 ? static_cast<int32_t>(sample * 1000.0) : INT32_MIN);
  }
  return integers;
}

// The C suite's inputs, then seeded ones of every length that matters: none, one, a power of two, not
// one, and long enough for the vector paths; with special values, two-level waveforms and refusals.
std::vector<Inputs> allInputs() {
  const std::vector<double> hanning = {0.5, 0.5};
  const std::vector<double> blackmanHarris = {0.35875, 0.48829, 0.14128, 0.01168};
  // Filled by position, in the order of the fields of Inputs: label, samples, integers, threshold,
  // bins, coefficients, x, order.
  std::vector<Inputs> inputs = {
      {"C suite: means", {1e16, 1.0, -1e16, 1.0}, {2147483647, 2147483647}, 1.0, 4, hanning, ramp(4), 1},
      {"C suite: levels", {-1.0, -1.0, 2.0, 2.0, 2.0}, {-1, -1, 2, 2, 2}, 2.0, 4, hanning, ramp(5), 2},
      {"C suite: window pair", {3.0, 5.0}, {3, 5}, 4.0, 2, hanning, ramp(2), 1},
      {"C suite: spectrum", {1.0, 2.0, 3.0, 4.0}, {1, 2, 3, 4}, 2.5, 3, {1.0}, ramp(4), 3},
      {"C suite: quadratic", {1.0, 6.0, 17.0, 34.0, 57.0}, {1, 6, 17, 34, 57}, 17.0, 5, blackmanHarris,
       {0.0, 1.0, 2.0, 3.0, 4.0}, 2},
      {"C suite: too few points", {1.0, 6.0}, {1, 6}, 0.0, 4, hanning, {0.0, 1.0}, 2},
      {"empty", {}, {}, 0.0, 4, hanning, {}, 0},
      {"one sample", {0.75}, {7}, 0.75, 1, hanning, {2.0}, 0},
      {"flat", {2.0, 2.0, 2.0, 2.0}, {2, 2, 2, 2}, 2.0, 8, hanning, ramp(4), 1},
      {"no bins, no coefficients, negative order", {1.0, 2.0, 4.0, 8.0}, {1, 2, 4, 8}, 3.0, 0, {}, ramp(4), -1},
  };
  // Raised before each use, so the series of length 3 take 17, 18 and 19 and those of length 8 go
  // on from 20. The fixed start makes a failure repeatable; adding or reordering a call changes
  // all the data after it.
  uint64_t seed = 16;
  for (const size_t n : {size_t{3}, size_t{8}, size_t{1000}, size_t{1024}}) {
    std::vector<double> noisy = tolvuxu::test::randomSamples(n, ++seed, -4.0, 4.0, 0.05);
    std::vector<double> levels = tolvuxu::test::twoLevelSamples(n, ++seed, 0.25, 3.0, 0.01);
    // With n = 3, order 3 asks for four coefficients from three points, so the shortest of these
    // inputs does not admit the fit that the longer ones do.
    inputs.push_back({"random with special values, n = " + std::to_string(n), noisy, integersFrom(noisy), 0.0, 50,
                      blackmanHarris, ramp(n), 3});
    // The threshold 1.625 lies halfway between the 0.25 and 3.0 given to twoLevelSamples. The x
    // values are random here and not a ramp, so the fits also meet unsorted points.
    inputs.push_back({"two levels, n = " + std::to_string(n), levels, integersFrom(levels), 1.625, 100, hanning,
                      tolvuxu::test::randomSamples(n, ++seed, 0.0, 10.0), 2});
  }
  return inputs;
}

::testing::AssertionResult sameValues(const std::vector<double>& expected, const std::vector<double>& actual) {
  // Checked first, since the loop below indexes both vectors by the length of the expected one.
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << expected.size() << " values expected, " << actual.size() << " given";
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    // Comparing bits tells 0.0 from -0.0 and lets a NaN equal the same NaN; the == operator would
    // do neither.
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      return ::testing::AssertionFailure() << "value " << i << ": expected " << describe(expected[i]) << ", got "
                                           << describe(actual[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

// An empty vector passes as well, and this is wanted: operations that return a vector give an
// empty one on failure, and scalar ones give NaN.
bool allNaN(const std::vector<double>& values) {
  for (const double value : values) {
    // A NaN is the one value that does not equal itself.
    if (value == value) return false;
  }
  return true;
}

// The C call's outcome is the reference. The chain's status must match it on every input, and how
// the free function ends, by returning or by one of two exceptions, decides which further checks
// apply.
TEST(CppInterfaceTest, EveryOperationGivesTheCCallsStatusAndBits) {
  for (const Inputs& in : allInputs()) {
    for (const Operation& operation : kOperations) {
      SCOPED_TRACE(in.label + ": " + operation.entryPoint);
      const Outcome c = operation.viaC(in);

      // A new chain for each operation, because a failed one would skip all the calls after it.
      StatusChain chain;
      const std::vector<double> chained = operation.viaChain(chain, in);
      // Holds for samples with NaN too, since the chain passes them on where the free function
      // refuses them.
      EXPECT_EQ(chain.status(), c.status);
      try {
        const std::vector<double> returned = operation.viaFunction(in);
        // A positive status is not a failure, so the free function may return with one; a negative
        // one had to throw.
        EXPECT_GE(c.status, 0) << "returned where the C call failed";
        EXPECT_TRUE(sameValues(c.values, returned));
        EXPECT_TRUE(sameValues(c.values, chained));
        // The chain names an entry point once a call has failed; until then the name is null.
        EXPECT_EQ(chain.function(), nullptr);
      } catch (const tolvuxu::Error& error) {
        // The exception, the chain and the C call must agree on the code, and the first two on the
        // entry point's name.
        EXPECT_EQ(error.code(), c.status);
        EXPECT_STREQ(error.function(), operation.entryPoint);
        EXPECT_STREQ(chain.function(), operation.entryPoint);
        EXPECT_TRUE(allNaN(chained)) << "a failed chain gives NaN or nothing";
      } catch (const tolvuxu::NonFiniteError& error) {
        // A NaN or an infinity is refused by default before the call; the chain keeps the C call's
        // results for it.
        EXPECT_TRUE(tolvuxu::firstNonFinite(in.samples) || tolvuxu::firstNonFinite(in.x)) << error.what();
        // Input with a NaN may also be refused by the library for another reason, such as its
        // length. The C values are then no result to compare with.
        if (c.status >= 0) {
          EXPECT_TRUE(sameValues(c.values, chained));
        }
      }
    }
  }
}

// Every kind of range reaches the same call.
TEST(CppInterfaceTest, RangesOfEveryKindGiveTheSameCall) {
  // The same four numbers in each container, so any difference would come from how the range is
  // turned into a pointer and a count.
  const double cArray[] = {1e16, 1.0, -1e16, 1.0};
  const std::array<double, 4> array = {1e16, 1.0, -1e16, 1.0};
  const std::vector<double> vector(array.begin(), array.end());
  const tolvuxu::ArrayView<const double> view(cArray, 4);
  // 1e16 + 1 rounds back to 1e16, taking away 1e16 leaves 0, and the last 1 gives 1 / 4 = 0.25.
  // The exact mean is 0.5, so the expected bits also pin down how the sum is rounded.
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(cArray));
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(array));
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(vector));
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(view));
  // A pointer and a count in braces form a view, without naming its type.
  EXPECT_SAME_BITS(0.25, tolvuxu::mean({vector.data(), vector.size()}));
#if defined(TOLVUXU_HPP_SPAN)
  // Guarded by the header's own macro, as std::span does not exist in C++17.
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(std::span<const double>(vector)));
  EXPECT_SAME_BITS(0.25, tolvuxu::mean(std::span<const double, 4>(array)));
  std::vector<double> data = {1.0, 2.0, 3.0, 4.0};
  tolvuxu::realFFTInPlace(std::span<double>(data));
  // The transform of 1, 2, 3, 4 has 10 in bin 0, -2 in bin 2 and -2 + 2i in bin 1. The four values
  // are the three real parts and the one imaginary part that is not zero, so they fit in the
  // samples' place.
  EXPECT_TRUE(sameValues({10.0, -2.0, -2.0, 2.0}, data));
#endif
  std::array<double, 4> packed = {1.0, 2.0, 3.0, 4.0};
  tolvuxu::realFFTInPlace(packed);
  EXPECT_TRUE(sameValues({10.0, -2.0, -2.0, 2.0}, {packed.begin(), packed.end()}));
}

// A range is measured against its entry point's count before the call: one past the largest count
// throws std::length_error (nothing is read), the largest itself reaches the library, which refuses the
// null pointer given with it.
// A NaN or an infinity among the samples: refused by default before the call, naming the first; let
// through to the chain's results with kPropagate; dropped with kOmit where no result depends on the
// samples' positions, and kOmit refused where one does. A chain gives the library's results as it did.
TEST(CppInterfaceTest, EveryThrowingFunctionUnderEveryNanPolicy) {
  using tolvuxu::NanPolicy;
  using Samples = std::vector<double>;
  // The NaN is at index 2 and the infinity at index 5, so a scan that reports the first must say
  // 2. Eight samples are a power of two, which the transform rows need under kPropagate.
  const Samples bad = {0.0, 1.0, NAN, 1.0, 0.0, -INFINITY, 1.0, 0.0};
  // The bad samples without indices 2 and 5, in their order. This is what kOmit has to reduce them
  // to.
  const Samples finite = {0.0, 1.0, 1.0, 0.0, 1.0, 0.0};
  // For a fit the whole point is dropped, so xFinite lacks 2 and 5 as well.
  const Samples x = {0, 1, 2, 3, 4, 5, 6, 7}, xFinite = {0, 1, 3, 4, 6, 7};
  struct Row {
    // Must be the function's own name, because the expected message is built from it.
    const char* label;
    std::vector<double> (*call)(const Samples& samples, const Samples& x, NanPolicy policy);
    // True where the result does not depend on the samples' positions and kOmit is accepted; false
    // where it has to throw.
    bool omits;
  };
  const Row rows[] = {
      {"mean", [](const Samples& s, const Samples&, NanPolicy p) { return Samples{tolvuxu::mean(s, p)}; }, true},
      {"standardDeviation",
       [](const Samples& s, const Samples&, NanPolicy p) { return Samples{tolvuxu::standardDeviation(s, p)}; }, true},
      {"dutyCycle", [](const Samples& s, const Samples&, NanPolicy p) { return Samples{tolvuxu::dutyCycle(s, 0.5, p)}; },
       true},
      {"stateLevels",
       [](const Samples& s, const Samples&, NanPolicy p) {
         // The row returns the three levels and leaves the histogram out of the comparison.
         const tolvuxu::StateLevels levels = tolvuxu::stateLevels(s, 10, p);
         return Samples{levels.low, levels.high, levels.amplitude};
       },
       true},
      {"linearFit",
       [](const Samples& s, const Samples& xs, NanPolicy p) {
         // The row's lambda receives the samples first, but the fit takes x first, so the
         // arguments change places here.
         const tolvuxu::Line line = tolvuxu::linearFit(xs, s, p);
         return Samples{line.slope, line.intercept};
       },
       true},
      {"polyfit", [](const Samples& s, const Samples& xs, NanPolicy p) { return tolvuxu::polyfit(xs, s, 2, p); }, true},
      {"estimateDC", [](const Samples& s, const Samples&, NanPolicy p) { return Samples{tolvuxu::estimateDC(s, p)}; },
       false},
      {"estimateACDC",
       [](const Samples& s, const Samples&, NanPolicy p) {
         const tolvuxu::AcDc levels = tolvuxu::estimateACDC(s, p);
         return Samples{levels.ac, levels.dc};
       },
       false},
      {"hanning", [](const Samples& s, const Samples&, NanPolicy p) { return tolvuxu::hanning(s, p); }, false},
      {"hanningInPlace",
       [](const Samples& s, const Samples&, NanPolicy p) {
         // The row is called several times with the same const samples, so the in-place form needs
         // its own copy each time.
         Samples data = s;
         tolvuxu::hanningInPlace(data, p);
         return data;
       },
       false},
      {"cosineWindow",
       [](const Samples& s, const Samples&, NanPolicy p) {
         return tolvuxu::cosineWindow(s, std::array<double, 2>{0.5, 0.5}, p);
       },
       false},
      {"realFFT", [](const Samples& s, const Samples&, NanPolicy p) { return tolvuxu::realFFT(s, p); }, false},
      {"powerSpectrumInPlace",
       [](const Samples& s, const Samples&, NanPolicy p) {
         Samples data = s;
         tolvuxu::powerSpectrumInPlace(data, p);
         return data;
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The fits call the samples y, the other functions call them sample. They are told apart by
    // "it" in the label, found in linearFit and polyfit alone; a new row whose name contains these
    // letters would be taken for a fit.
    const std::string fit = std::string(row.label).find("it") != std::string::npos ? "y 2" : "sample 2";
    try {
      row.call(bad, x, NanPolicy::kRaise);
      ADD_FAILURE() << "a NaN was let through by default";
    } catch (const tolvuxu::NonFiniteError& error) {
      EXPECT_EQ(error.index(), 2u);
      EXPECT_NE(std::string(error.what()).find("tolvuxu::" + std::string(row.label) + ": " + fit + " is nan"),
                std::string::npos)
          << error.what();
    }
    // Asks just that nothing is thrown. The values are not checked here, as a NaN may spread
    // through them.
    EXPECT_NO_THROW(row.call(bad, x, NanPolicy::kPropagate));
    if (row.omits) {
      // Omitting must give the same bits as a call on data that never held the bad points, for a
      // fit with their x values gone too.
      EXPECT_TRUE(sameValues(row.call(finite, xFinite, NanPolicy::kRaise), row.call(bad, x, NanPolicy::kOmit)));
    } else {
      EXPECT_THROW(row.call(bad, x, NanPolicy::kOmit), std::invalid_argument);
    }
    // Without a NaN or infinity the scan must not change the result, so both policies have to
    // agree to the bit.
    const Samples clean = {0.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0};
    EXPECT_TRUE(sameValues(row.call(clean, x, NanPolicy::kRaise), row.call(clean, x, NanPolicy::kPropagate)));
  }

  // The reported case: the histogram counted the NaN in its first bin and gave finite levels.
  EXPECT_THROW(tolvuxu::stateLevels(std::vector<double>{0, 1, NAN, 0, 1}, 10), tolvuxu::NonFiniteError);
  StatusChain chain;
  EXPECT_TRUE(std::isfinite(chain.stateLevels(std::vector<double>{0, 1, NAN, 0, 1}, 10).low));
  // Index 2 is the NaN; the infinity at index 4 comes later and is not reported.
  EXPECT_EQ(tolvuxu::firstNonFinite(std::vector<double>{0, 1, NAN, 0, INFINITY}), std::optional<size_t>(2));
  EXPECT_FALSE(tolvuxu::firstNonFinite(finite));
  // Of a fit's points, x is named before y at the same point; kOmit on blocks keeps the mean of the rest,
  // held to a long double sum.
  try {
    (void)tolvuxu::linearFit(std::vector<double>{0, INFINITY, 2}, std::vector<double>{0, NAN, 2});
    ADD_FAILURE() << "nothing thrown";
  } catch (const tolvuxu::NonFiniteError& error) {
    // Point 1 has an infinite x and a NaN for y, so the message shows which of the two is looked
    // at first.
    EXPECT_NE(std::string(error.what()).find("x 1 is inf"), std::string::npos) << error.what();
  }
  // The finite samples add up to 3, and 3 / 6 gives 0.5.
  long double sum = 0.0L;
  for (double value : finite) sum += value;
  EXPECT_DOUBLE_EQ(static_cast<double>(sum / finite.size()), tolvuxu::mean(bad, NanPolicy::kOmit));
}

TEST(CppInterfaceTest, RangesLongerThanTheEntryPointsCountAreRefusedBeforeTheCall) {
  // 4294967295. Adding one to it below needs a size_t of 64 bits; in 32 bits it would wrap round
  // to 0 and the range would look empty.
  constexpr size_t kUnsigned = std::numeric_limits<uint32_t>::max();
  constexpr size_t kSigned = std::numeric_limits<int32_t>::max();
  // Just two elements stand behind ranges that claim billions, so a wrapper that read the data
  // before checking the length would run out of bounds.
  static double some[] = {1.0, 2.0};
  // Static, so that the lambda in the table can name it without a capture and still convert to a
  // function pointer.
  static const int32_t integers[] = {1, 2};
  using View = tolvuxu::ArrayView<double>;
  struct Row {
    const char* label;
    // The largest count the entry point's parameter type can hold: kUnsigned for uint32_t, kSigned
    // for int32_t.
    size_t largest;
    void (*call)(View data);
    bool copies;  // a function that copies its range first cannot be given the largest one unread
  };
  const Row rows[] = {
      {"mean", kUnsigned, [](View d) { (void)tolvuxu::mean(d); }, false},
      {"mean of integers", kUnsigned, [](View d) { (void)tolvuxu::mean({d.data() ? integers : nullptr, d.size()}); }, false},
      {"standardDeviation", kUnsigned, [](View d) { (void)tolvuxu::standardDeviation(d); }, false},
      {"dutyCycle", kUnsigned, [](View d) { (void)tolvuxu::dutyCycle(d, 0.5); }, false},
      {"stateLevels", kSigned, [](View d) { (void)tolvuxu::stateLevels(d, 4); }, false},
      {"cosineWindow", kSigned, [](View d) { (void)tolvuxu::cosineWindow(d, std::array<double, 2>{0.5, 0.5}); }, true},
      {"cosineWindowInPlace", kSigned, [](View d) { tolvuxu::cosineWindowInPlace(d, std::array<double, 2>{0.5, 0.5}); },
       false},
      {"cosineWindow's coefficients", kSigned,
       [](View d) {
         // The samples are valid here and the view under test is passed as the coefficients, whose
         // count has a limit of its own.
         std::array<double, 2> samples = {1.0, 2.0};
         tolvuxu::cosineWindowInPlace(samples, d);
       },
       false},
      {"hanning", kSigned, [](View d) { (void)tolvuxu::hanning(d); }, true},
      {"hanningInPlace", kSigned, [](View d) { tolvuxu::hanningInPlace(d); }, false},
      {"estimateDC", kUnsigned, [](View d) { (void)tolvuxu::estimateDC(d); }, false},
      {"estimateACDC", kUnsigned, [](View d) { (void)tolvuxu::estimateACDC(d); }, false},
      {"realFFT", kSigned, [](View d) { (void)tolvuxu::realFFT(d); }, true},
      {"realFFTInPlace", kSigned, [](View d) { tolvuxu::realFFTInPlace(d); }, false},
      {"powerSpectrum", kSigned, [](View d) { (void)tolvuxu::powerSpectrum(d); }, true},
      {"powerSpectrumInPlace", kSigned, [](View d) { tolvuxu::powerSpectrumInPlace(d); }, false},
      {"linearFit", kUnsigned, [](View d) { (void)tolvuxu::linearFit(d, d); }, false},
      {"polyfit", kSigned, [](View d) { (void)tolvuxu::polyfit(d, d, 1); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // One past the limit would be cut short by the cast to the count's type, so it has to be
    // stopped before that.
    EXPECT_THROW(row.call({some, row.largest + 1}), std::length_error);
    if (row.copies) continue;
    try {
      // The largest count passes the length check, and the null pointer makes the library refuse
      // it without data of that size. The default scan for NaN must not read through the pointer
      // either.
      row.call({nullptr, row.largest});
      ADD_FAILURE() << "the library took a null pointer";
    } catch (const tolvuxu::Error& error) {
      EXPECT_EQ(error.code(), kStatusNullArgument);
    }
  }

  StatusChain chain;
  std::vector<double> samples = {1.0, 2.0, 3.0, 4.0};
  // A chain does not throw for the length. It returns NaN and records kStatusInvalidCount under
  // the entry point that would have been called.
  EXPECT_TRUE(std::isnan(chain.mean({some, kUnsigned + 1})));
  // Would succeed on a new chain. The samples staying 1, 2, 3, 4 shows that the call was skipped.
  chain.hanningInPlace(samples);
  EXPECT_EQ(chain.status(), kStatusInvalidCount);
  EXPECT_STREQ(chain.function(), "nTOLVUX100_doubleMean");
  EXPECT_TRUE(sameValues({1.0, 2.0, 3.0, 4.0}, samples)) << "a failed chain calls nothing";
  try {
    // Throws the same type as the free function, std::length_error and not tolvuxu::Error, so the
    // chain has to remember more than its status.
    chain.throwIfFailed();
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::length_error& error) {
    EXPECT_STREQ(error.what(), "nTOLVUX100_doubleMean takes at most 4294967295 elements in a range, not 4294967296");
  }
}

// Two samples behind a pointer that the compiler cannot follow, for a range that claims more.
const double* twoSamples() {
  static const double two[] = {1.0, 2.0};
  // The pointer itself is volatile and is read anew at each call, so the compiler may not assume
  // that it leads to an array of two. Otherwise it could warn about the range's size, and -Werror
  // makes a warning fatal.
  static const double* volatile hidden = two;
  return hidden;
}

// A result vector that cannot be allocated is a status in a chain (the histogram, the copy an
// operation returns), never std::bad_alloc: the chain fails with kStatusOutOfMemory before the call,
// and the free function throws tolvuxu::Error naming what the storage was for.
TEST(CppInterfaceTest, ResultStorageThatCannotBeHadIsKStatusOutOfMemory) {
  tolvuxu::test::AddressSpaceCap cap;
  // Without a limit the system may well grant so much memory, and the calls would then not fail as
  // the rows expect.
  if (!cap.active()) GTEST_SKIP() << "no address-space cap here to refuse 8 GiB";
  const std::vector<double> flat(4, 1.0);
  struct Row {
    const char* label;
    const char* entryPoint;
    const char* message;
    bool (*chained)(StatusChain& chain);  // whether the chain's result is the empty one
    void (*thrown)();
  };
  // 2147483647 counts of 4 bytes are 4 bytes short of 8 GiB, and as many doubles of 8 bytes are 8
  // bytes short of 16 GiB. Rounded to one decimal, these are the sizes in the messages.
  const Row rows[] = {
      {"a histogram of 2^31 - 1 bins", "nTOLVUX100_findStateHisto",
       "cannot allocate 2147483647 int32 counts (8.0 GiB) for the histogram",
       [](StatusChain& c) {
         const tolvuxu::StateLevels levels = c.stateLevels(std::vector<double>{0.0, 1.0}, INT32_MAX);
         return levels.histogram.empty() && std::isnan(levels.low) && std::isnan(levels.amplitude);
       },
       [] { (void)tolvuxu::stateLevels(std::vector<double>{0.0, 1.0}, INT32_MAX); }},
      // The copy is refused before a sample is read, so that a range larger than its memory is safe;
      // the throwing call is told to let NaNs through, since its scan for them reads every sample.
      {"a copy of 2^31 - 1 samples", "nTOLVUX100_hanning",
       "cannot allocate 2147483647 doubles (16.0 GiB) for the copy of the samples",
       [](StatusChain& c) { return c.hanning({twoSamples(), size_t{INT32_MAX}}).empty(); },
       [] { (void)tolvuxu::realFFT({twoSamples(), size_t{INT32_MAX}}, tolvuxu::NanPolicy::kPropagate); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    StatusChain chain;
    EXPECT_TRUE(row.chained(chain));
    EXPECT_EQ(chain.status(), kStatusOutOfMemory);
    EXPECT_STREQ(chain.function(), row.entryPoint);
    // The mean of four ones would be 1, so a NaN shows that the chain skipped the call.
    EXPECT_TRUE(std::isnan(chain.mean(flat))) << "a failed chain calls nothing";
    try {
      chain.throwIfFailed();
      ADD_FAILURE() << "nothing thrown";
    } catch (const tolvuxu::Error& error) {
      EXPECT_EQ(error.code(), kStatusOutOfMemory);
      // Searched for and not compared whole, as the message carries more than the reason for the
      // storage.
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
    }
    try {
      row.thrown();
      ADD_FAILURE() << "nothing thrown";
    } catch (const tolvuxu::Error& error) {
      // Just the code is compared. In the second row the throwing call is realFFT while the
      // chain's is hanning, so the row's entry point would not fit here.
      EXPECT_EQ(error.code(), kStatusOutOfMemory) << error.what();
    }
  }
}

TEST(CppInterfaceTest, FitsRefuseXAndYOfDifferentLengths) {
  const std::vector<double> x = {0.0, 1.0, 2.0};
  const std::vector<double> y = {1.0, 2.0};
  EXPECT_THROW((void)tolvuxu::polyfit(x, y, 1), std::invalid_argument);
  try {
    (void)tolvuxu::linearFit(x, y);
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::invalid_argument& error) {
    // Both lengths are in the message, the y count before the x count.
    EXPECT_STREQ(error.what(), "nTOLVUX100_linearFitCoefFor takes as many y values as x values, not 2 y values for 3 x values");
  }
  StatusChain chain;
  const tolvuxu::Line line = chain.linearFit(x, y);
  EXPECT_TRUE(std::isnan(line.slope) && std::isnan(line.intercept));
  // The chain has one status for both kinds of refusal made in the wrapper, a range too long and
  // lengths that differ. The type thrown by throwIfFailed tells them apart.
  EXPECT_EQ(chain.status(), kStatusInvalidCount);
  EXPECT_THROW(chain.throwIfFailed(), std::invalid_argument);
}

// The library, not the wrapper, judges what the C++ form does not change: a transform length that is
// no power of two, a bin count, an order with more coefficients than points, a negative order.
TEST(CppInterfaceTest, TheLibraryRefusesWithItsOwnStatus) {
  // Six is no power of two, which the two transform rows rely on. It is a fair length for the
  // other rows, so there the argument named in the label causes the refusal.
  const std::vector<double> six = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  struct Row {
    const char* label;
    int32_t code;
    const char* entryPoint;
    void (*call)(const std::vector<double>& samples);
  };
  // The order of two billion must end in kStatusInvalidCount and not in kStatusOutOfMemory, so
  // asking for storage for 2000000001 coefficients must not be what fails.
  const Row rows[] = {
      {"six samples to transform", kStatusInvalidCount, "nTOLVUX100_realFFT",
       [](const std::vector<double>& s) { (void)tolvuxu::realFFT(s); }},
      {"six samples' spectrum", kStatusInvalidCount, "nTOLVUX100_computeSpectrum",
       [](const std::vector<double>& s) { (void)tolvuxu::powerSpectrum(s); }},
      {"no bins", kStatusInvalidCount, "nTOLVUX100_findStateHisto",
       [](const std::vector<double>& s) { (void)tolvuxu::stateLevels(s, 0); }},
      {"no samples for the levels", kStatusInvalidCount, "nTOLVUX100_findStateHisto",
       [](const std::vector<double>&) { (void)tolvuxu::stateLevels(std::vector<double>{}, 4); }},
      {"no samples for the duty cycle", kStatusInvalidCount, "nTOLVUX100_doubleDutyCycleWithThreshold",
       [](const std::vector<double>&) { (void)tolvuxu::dutyCycle(std::vector<double>{}, 0.0); }},
      {"flat", kStatusFlatSignal, "nTOLVUX100_findStateHisto",
       [](const std::vector<double>&) { (void)tolvuxu::stateLevels(std::vector<double>(4, 1.0), 4); }},
      {"an order of two billion", kStatusInvalidCount, "nTOLVUX100_polyfit",
       [](const std::vector<double>& s) { (void)tolvuxu::polyfit(s, s, 2000000000); }},
      {"order -1", kStatusNullArgument, "nTOLVUX100_polyfit",
       [](const std::vector<double>& s) { (void)tolvuxu::polyfit(s, s, -1); }},
      {"no coefficients", kStatusInvalidCount, "nTOLVUX100_genCosWin",
       [](const std::vector<double>& s) { (void)tolvuxu::cosineWindow(s, std::vector<double>{}); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    try {
      row.call(six);
      ADD_FAILURE() << "nothing thrown";
    } catch (const tolvuxu::Error& error) {
      EXPECT_EQ(error.code(), row.code);
      EXPECT_STREQ(error.function(), row.entryPoint);
    }
  }
}

TEST(CppInterfaceTest, ErrorsNameTheEntryPointTheCodeAndItsMeaning) {
  const tolvuxu::Error error(kStatusFlatSignal, "nTOLVUX100_findStateHisto");
  // Binding to the base class checks that a caller who catches std::runtime_error gets the full
  // message.
  const std::runtime_error& asStandard = error;
  EXPECT_STREQ(asStandard.what(),
               "nTOLVUX100_findStateHisto failed with status -50150 (kStatusFlatSignal: the samples have no spread: "
               "the maximum is not above the minimum)");
  // A code without a known name gives the short form, with no text in brackets.
  EXPECT_STREQ(tolvuxu::Error(-7, "nTOLVUX100_doubleMean").what(), "nTOLVUX100_doubleMean failed with status -7");
}

// One status word through several calls: the first error wins, later calls do nothing, a caller's
// positive status survives success, and a negative one given at the start stops every call.
TEST(CppInterfaceTest, AChainKeepsTheFirstErrorAndThenCallsNothing) {
  const std::vector<double> flat(4, 1.0);
  std::vector<double> data = {1.0, 2.0, 3.0, 4.0};

  // A positive starting status stands for a caller's earlier warning and does not stop the chain.
  StatusChain chain(7);
  EXPECT_SAME_BITS(2.5, chain.mean(data));
  EXPECT_EQ(chain.status(), 7);
  EXPECT_TRUE(bool(chain));
  // The first failure: four equal samples have no spread. Everything after it on this chain must
  // be skipped.
  const tolvuxu::StateLevels levels = chain.stateLevels(flat, 4);
  EXPECT_TRUE(std::isnan(levels.low) && std::isnan(levels.high) && std::isnan(levels.amplitude));
  EXPECT_TRUE(levels.histogram.empty());
  // Order 5 needs six coefficients from four points and would be refused with kStatusInvalidCount.
  // The status checked below is still the one from the flat signal.
  EXPECT_TRUE(chain.polyfit(data, data, 5).empty()) << "too few points, but the chain has failed already";
  // If this ran, it would overwrite data, which is compared with its old values below.
  chain.powerSpectrumInPlace(data);
  EXPECT_TRUE(std::isnan(chain.estimateDC(data)));
  EXPECT_TRUE(chain.hanning(data).empty());
  EXPECT_EQ(chain.status(), kStatusFlatSignal);
  EXPECT_STREQ(chain.function(), "nTOLVUX100_findStateHisto");
  EXPECT_TRUE(sameValues({1.0, 2.0, 3.0, 4.0}, data));
  EXPECT_THROW(chain.throwIfFailed(), tolvuxu::Error);

  StatusChain stopped(-1);
  // The range is upside down and would give kStatusBadVersionRange on a new chain, but the
  // starting status has to stay.
  stopped.checkVersion(tolvuxu::Version(0xFFFFFFFF), tolvuxu::Version(1), "inverted");
  stopped.realFFTInPlace(data);
  EXPECT_EQ(stopped.status(), -1);
  // No call of this chain failed, so there is no entry point to name although the status is
  // negative.
  EXPECT_EQ(stopped.function(), nullptr);
  EXPECT_TRUE(sameValues({1.0, 2.0, 3.0, 4.0}, data));
  try {
    stopped.throwIfFailed();
  } catch (const tolvuxu::Error& error) {
    EXPECT_EQ(error.code(), -1);
  }
}

TEST(CppInterfaceTest, VersionsAreTheModulesAndTheCheckThrowsItsStatus) {
  // Already negative when it is handed to the module's functions, which must give the same codes
  // as the wrapper all the same.
  int32_t status = -5;
  EXPECT_EQ(tolvuxu::version().code(), nTOLVUX100::getCurrentVersion(status).getCode());
  EXPECT_EQ(tolvuxu::oldestCompatibleVersion().code(), nTOLVUX100::getOldestCompatibleVersion(status).getCode());
  EXPECT_EQ(tolvuxu::version().text(), "18.6.0f0");
  EXPECT_EQ(tolvuxu::oldestCompatibleVersion(), tolvuxu::Version(0x01004000));
  // As signed numbers the second code would be negative and come first.
  EXPECT_LT(tolvuxu::Version(0x7FFFFFFF), tolvuxu::Version(0x80000000)) << "codes order as unsigned values";

  // The widest range that the library itself declares. An exception here would leave the test and
  // fail it.
  tolvuxu::checkVersion(tolvuxu::oldestCompatibleVersion(), tolvuxu::version(), "cpp_api_test");
  struct Row {
    uint32_t oldest, newest;
    int32_t code;
  };
  // The first range begins after the current version. The second ends at 0x01003FFF, one below the
  // oldest compatible 0x01004000. The third has its oldest above its newest.
  for (const Row& row : {Row{0x1260C001, 0xFFFFFFFF, kStatusLibraryTooOld}, Row{0x01000000, 0x01003FFF, kStatusLibraryTooNew},
                         Row{0xFFFFFFFF, 0x00000001, kStatusBadVersionRange}}) {
    try {
      tolvuxu::checkVersion(tolvuxu::Version(row.oldest), tolvuxu::Version(row.newest), "cpp_api_test");
      ADD_FAILURE() << "nothing thrown for " << row.oldest << " - " << row.newest;
    } catch (const tolvuxu::Error& error) {
      EXPECT_EQ(error.code(), row.code);
      // The check goes through a C++ method of the module, so the name has its scope and not the
      // prefix of a C entry point.
      EXPECT_STREQ(error.function(), "nTOLVUX100::compareVersion");
    }
  }
}

}  // namespace
