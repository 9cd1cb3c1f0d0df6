// A C++ program of someone else's that uses an installed tolvuxu through tolvuxu.hpp alone, built with
// every conversion warning an error: each result it takes from the interface must have the bits of
// the C call it wraps.
#include <stdio.h>
#include <string.h>

#include <array>
#include <vector>

#include <tolvuxu.hpp>

namespace {

int mismatches = 0;
int compared = 0;

// The sizes are compared first, so memcmp never reads past a shorter viaCpp. Comparing bytes
// instead of values makes 0.0 differ from -0.0 and lets a NaN match only a NaN of the same bits. A
// mismatch is counted and the run goes on, so one run names each result that differs.
void expectSame(const char* what, const std::vector<double>& viaCpp, const std::vector<double>& viaC) {
  ++compared;
  if (viaCpp.size() != viaC.size() || memcmp(viaCpp.data(), viaC.data(), viaC.size() * sizeof(double)) != 0) {
    ++mismatches;
    fprintf(stderr, "%s: the C++ call's bits differ from the C call's\n", what);
  }
}

}  // namespace

int main() {
  // The order of summation shows in the bits: 1e16 + 1.0 rounds back to 1e16, so a plain
  // left-to-right sum gives 8 and a mean of 1.0, where the exact sum is 9 and the mean 1.125.
  const std::array<double, 8> samples = {1e16, 1.0, -1e16, 1.0, 0.5, 3.0, 3.0, 0.5};
  const std::vector<double> x = {0.0, 1.0, 2.0, 3.0, 4.0};
  // These are 1 + 2x + 3x^2, for example 1 + 4 + 12 = 17 at x = 2.
  const std::vector<double> y = {1.0, 6.0, 17.0, 34.0, 57.0};
  // One status passes through all the C calls and is tested once, in the return.
  int32_t status = 0;

  double mean = 0.0;
  nTOLVUX100_doubleMean(samples.data(), 8, &mean, &status);
  expectSame("mean", {tolvuxu::mean(samples)}, {mean});

  double deviation = 0.0;
  nTOLVUX100_populationStandardDeviation(samples.data(), 8, &deviation, &status);
  expectSame("standardDeviation", {tolvuxu::standardDeviation(samples)}, {deviation});

  const std::array<double, 4> levelsIn = {0.5, 0.5, 3.0, 3.0};
  std::array<int32_t, 10> histogram{};
  double high = 0.0, low = 0.0, amplitude = 0.0;
  // The C call puts high before low; both lists below put low first.
  nTOLVUX100_findStateHisto(levelsIn.data(), 4, 10, histogram.data(), &high, &low, &amplitude, &status);
  const tolvuxu::StateLevels levels = tolvuxu::stateLevels(levelsIn, 10);
  expectSame("stateLevels", {levels.low, levels.high, levels.amplitude}, {low, high, amplitude});

  // The C call windows in place, so it gets a copy and samples stays unchanged for the later
  // calls.
  std::vector<double> windowed(samples.begin(), samples.end());
  nTOLVUX100_hanning(windowed.data(), 8, &status);
  expectSame("hanning", tolvuxu::hanning(samples), windowed);

  double ac = 0.0, dc = 0.0;
  nTOLVUX100_estimateACDC(samples.data(), 8, &ac, &dc, &status);
  const tolvuxu::AcDc acdc = tolvuxu::estimateACDC(samples);
  expectSame("estimateACDC", {acdc.ac, acdc.dc}, {ac, dc});

  std::vector<double> packed(samples.begin(), samples.end());
  // The 3 is the base-2 logarithm of the 8 samples.
  nTOLVUX100_realFFT(packed.data(), 8, 3, &status);
  expectSame("realFFT", tolvuxu::realFFT(samples), packed);

  std::vector<double> powers(samples.begin(), samples.end());
  nTOLVUX100_computeSpectrum(powers.data(), 8, &status);
  expectSame("powerSpectrum", tolvuxu::powerSpectrum(samples), powers);

  double slope = 0.0, intercept = 0.0;
  nTOLVUX100_linearFitCoefFor(x.data(), y.data(), 5, &slope, &intercept, &status);
  const tolvuxu::Line line = tolvuxu::linearFit(x, y);
  expectSame("linearFit", {line.slope, line.intercept}, {slope, intercept});

  // Degree 2 needs three coefficients.
  std::vector<double> coefficients(3);
  nTOLVUX100_polyfit(x.data(), y.data(), 5, coefficients.data(), 2, &status);
  expectSame("polyfit", tolvuxu::polyfit(x, y, 2), coefficients);

  // Stays in the printed line if the transform of 6 samples, not a power of two, throws no Error.
  const char* refusal = "nothing";
  try {
    (void)tolvuxu::realFFT(std::vector<double>(6, 1.0));
  } catch (const tolvuxu::Error& error) {
    refusal = tolvuxuStatusName(error.code());
  }

  printf("tolvuxu %s from C++: mean %.17g, %d results as the C calls' bits, 6 samples to transform refused with %s\n",
         tolvuxu::version().text().c_str(), tolvuxu::mean(samples), compared - mismatches, refusal);
  return mismatches == 0 && status == 0 ? 0 : 1;
}
