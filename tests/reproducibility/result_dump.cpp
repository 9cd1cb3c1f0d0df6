// Writes the results of every operation on a fixed set of inputs, one value a line, as bit patterns,
// so that builds of the library can be compared to the last bit:
//
//   <kind> <operation>/<input>[<index>] <value>
//
// <kind> is "trig" where the value comes through the platform's sine or cosine (the windows, the
// estimators built on them, and transforms and spectra of 16 points or more), "arith" where it comes
// from arithmetic alone: builds on platforms whose sine and cosine differ are compared on the "arith"
// lines only. <value> is the double's 16 hexadecimal digits, "nan" for any NaN (the library fixes no
// NaN's sign or payload), or a decimal integer for statuses, counts and version codes. The inputs
// come from a seeded generator of the tool's own, the same on every platform.
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "tolvuxu.h"
#include "vexaru.h"

namespace {

enum Kind { kArith, kTrig };

// All output goes through here. The keys are built without spaces, so a line splits into exactly
// three fields.
void line(Kind kind, const std::string& key, const char* value) {
  printf("%s %s %s\n", kind == kTrig ? "trig" : "arith", key.c_str(), value);
}

void dumpValue(Kind kind, const std::string& key, double value) {
  // NaN is tested before the bits are taken, so two NaNs with different payloads give the same
  // line.
  if (isnan(value)) return line(kind, key, "nan");
  uint64_t bits;
  // Copying the bits keeps apart values that compare equal, such as 0.0 and -0.0; 1.0 comes out as
  // 3ff0000000000000.
  memcpy(&bits, &value, sizeof bits);
  char text[17];
  snprintf(text, sizeof text, "%016" PRIx64, bits);
  line(kind, key, text);
}

// An empty vector writes no line at all, which is what a fit of order -1 relies on.
void dumpValues(Kind kind, const std::string& key, const std::vector<double>& values) {
  for (size_t i = 0; i < values.size(); ++i) dumpValue(kind, key + "[" + std::to_string(i) + "]", values[i]);
}

// Words are marked "arith" even for operations whose values are "trig", so statuses are compared
// on every platform.
void dumpWord(const std::string& key, int64_t word) { line(kArith, key, std::to_string(word).c_str()); }

// splitmix64: the inputs are the same wherever the tool runs.
class Generator {
 public:
  explicit Generator(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // Unsigned arithmetic wraps modulo 2^64, so the sequence is fully defined and depends on the
    // seed and the number of earlier draws alone.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // Uniform in [low, high): 53 random bits scaled, then shifted.
  double uniform(double low, double high) {
    return low + (high - low) * (static_cast<double>(next() >> 11) * 0x1p-53);
  }

 private:
  uint64_t state_;
};

std::vector<double> uniform(Generator& generator, size_t n, double low, double high) {
  std::vector<double> values(n);
  // Each element takes one draw, in index order, so a change of n shifts all inputs drawn
  // afterwards.
  for (double& value : values) value = generator.uniform(low, high);
  return values;
}

// A two-level waveform with noise: levels near 0.2 and 3.3, runs of 37 samples.
std::vector<double> twoLevel(Generator& generator, size_t n) {
  std::vector<double> values(n);
  // The integer division makes the runs: samples 0 to 36 are low, 37 to 73 high, 74 to 110 low
  // again. With 500 samples the last run starts at 481 and is cut to 19.
  for (size_t i = 0; i < n; ++i) values[i] = ((i / 37) % 2 == 0 ? 0.2 : 3.3) + generator.uniform(-0.05, 0.05);
  return values;
}

// Signed zeros, the smallest subnormals, the smallest normal number and values near overflow. The
// run 1e16, 1, -1e16, 1 exposes the order of summation: added left to right in doubles the first 1
// is lost and the run gives 1, while the exact sum is 2.
const std::vector<double> kSpecial = {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 1e308, -1e308, 1e16, 1.0, -1e16, 1.0,
                                      0.1, 3.0, -2.5, 0x1.fffffffffffffp-1, 7.0};
const std::vector<double> kNonFinite = {1.0, INFINITY, 2.0, -3.0, NAN, 0.5, -INFINITY, 4.0};

// The name becomes part of the output key, so it has to be unique among the inputs of one
// operation, or two results would share a key.
struct Named {
  const char* name;
  std::vector<double> values;
};

void dumpStatistics(const std::vector<Named>& sets, Generator& generator) {
  for (const Named& set : sets) {
    const auto n = static_cast<uint32_t>(set.values.size());
    const std::string input = std::string("/") + set.name;
    double mean = 0, deviation = 0;
    int32_t status = 0;
    nTOLVUX100_doubleMean(set.values.data(), n, &mean, &status);
    nTOLVUX100_populationStandardDeviation(set.values.data(), n, &deviation, &status);
    dumpValue(kArith, "doubleMean" + input, mean);
    dumpValue(kArith, "populationStandardDeviation" + input, deviation);
    // Each threshold travels as a one-element set, so the key carries the spelling given here and
    // not a formatted double.
    const Named thresholds[] = {{"0", {0.0}}, {"1.5", {1.5}}, {"-0.5", {-0.5}}};
    for (const Named& threshold : thresholds) {
      double duty = 0;
      nTOLVUX100_doubleDutyCycleWithThreshold(set.values.data(), threshold.values[0], n, &duty, &status);
      dumpValue(kArith, "doubleDutyCycleWithThreshold" + input + "/" + threshold.name, duty);
    }
    for (int32_t bins : {1, 10, 64}) {
      std::vector<int32_t> histogram(static_cast<size_t>(bins));
      double high = 0, low = 0, amplitude = 0;
      // Each histogram call gets a status of its own, because a failure in the shared one would
      // carry over into the calls after it.
      int32_t histogramStatus = 0;
      nTOLVUX100_findStateHisto(set.values.data(), static_cast<int32_t>(n), bins, histogram.data(), &high, &low,
                                &amplitude, &histogramStatus);
      const std::string key = "findStateHisto" + input + "/bins=" + std::to_string(bins);
      dumpWord(key + "/status", histogramStatus);
      // After a failure only the status line is written; a positive status does not count as one,
      // and its results are dumped.
      if (histogramStatus < 0) continue;
      dumpValues(kArith, key + "/levels", {high, low, amplitude});
      for (int32_t k = 0; k < bins; ++k) dumpWord(key + "/histogram[" + std::to_string(k) + "]", histogram[k]);
    }
    dumpWord("statistics" + input + "/status", status);
  }

  std::vector<int32_t> readings(777);
  for (int32_t& reading : readings) reading = static_cast<int32_t>(generator.next());
  // The extremes replace values already drawn, so the generator still advances by exactly 777.
  readings[0] = INT32_MAX, readings[1] = INT32_MIN;
  double mean = 0;
  int32_t status = 0;
  nTOLVUX100_int32Mean(readings.data(), static_cast<uint32_t>(readings.size()), &mean, &status);
  dumpValue(kArith, "int32Mean/random777", mean);
  // A count of zero with a valid pointer. On entry the mean still holds the integer result, so
  // that value would be printed if the call left its output alone.
  nTOLVUX100_doubleMean(kSpecial.data(), 0, &mean, &status);
  dumpValue(kArith, "doubleMean/none", mean);
  dumpWord("int32Mean/status", status);
}

void dumpWindows(const std::vector<Named>& sets) {
  const std::vector<Named> coefficientSets = {
      {"hanning", {0.5, 0.5}},
      {"blackmanHarris", {0.35875, 0.48829, 0.14128, 0.01168}},
      {"flatTop", {0.21557895, 0.41663158, 0.277263158, 0.083578947, 0.006947368}},
      {"half", {0.5}},
      {"identity", {1.0}},
  };
  for (const Named& set : sets) {
    const std::string input = std::string("/") + set.name;
    const auto n = static_cast<int32_t>(set.values.size());
    for (const Named& coefficients : coefficientSets) {
      // The window is applied in place, so each coefficient set starts from a fresh copy.
      std::vector<double> windowed = set.values;
      int32_t status = 0;
      const auto k = static_cast<int32_t>(coefficients.values.size());
      nTOLVUX100_genCosWin(windowed.data(), n, coefficients.values.data(), k, &status);
      const std::string key = std::string("genCosWin/") + coefficients.name + input;
      dumpWord(key + "/status", status);
      // With one coefficient the window is a constant factor and no cosine enters, so "half" and
      // "identity" can be compared on every platform.
      dumpValues(k > 1 ? kTrig : kArith, key, windowed);
    }
    std::vector<double> hanning = set.values;
    int32_t status = 0;
    nTOLVUX100_hanning(hanning.data(), n, &status);
    dumpValues(kTrig, "hanning" + input, hanning);

    double dc = 0, ac = 0, dcOfBoth = 0;
    nTOLVUX100_estimateDC(set.values.data(), static_cast<uint32_t>(n), &dc, &status);
    nTOLVUX100_estimateACDC(set.values.data(), static_cast<uint32_t>(n), &ac, &dcOfBoth, &status);
    // Index 0 is the DC level from estimateDC, 1 and 2 are the AC and DC levels from estimateACDC.
    dumpValues(kTrig, "estimateACDC" + input, {dc, ac, dcOfBoth});
    dumpWord("windows" + input + "/status", status);
  }
}

void dumpSpectra(Generator& generator) {
  for (int32_t m = 0; m <= 10; ++m) {
    const int32_t n = int32_t{1} << m;
    std::vector<double> samples = uniform(generator, static_cast<size_t>(n), -2.0, 5.0);
    // Only the 16-point input has an infinite sample, which shows how one non-finite value spreads
    // through the transform and the spectrum.
    if (m == 4) samples[3] = INFINITY;
    const std::string input = "/n=" + std::to_string(n);
    // From 16 points on the twiddles come from sine and cosine; below, from constants alone.
    const Kind kind = n >= 16 ? kTrig : kArith;
    std::vector<double> transform = samples, spectrum = samples;
    int32_t status = 0;
    nTOLVUX100_realFFT(transform.data(), n, m, &status);
    nTOLVUX100_computeSpectrum(spectrum.data(), n, &status);
    dumpValues(kind, "realFFT" + input, transform);
    dumpValues(kind, "computeSpectrum" + input, spectrum);
    dumpWord("spectrum" + input + "/status", status);
  }
}

void dumpFits(Generator& generator) {
  const std::vector<double> x = uniform(generator, 120, -3.0, 4.0);
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    // A cubic with a little noise: at x = 2 it is 1.5 - 1.5 + 1 = 1 before the noise. Orders below
    // 3 cannot follow it, and orders above 3 have coefficients to spare.
    y[i] = 1.5 - 0.75 * x[i] + 0.125 * x[i] * x[i] * x[i] + generator.uniform(-0.01, 0.01);
  }
  double slope = 0, intercept = 0;
  int32_t status = 0;
  nTOLVUX100_linearFitCoefFor(x.data(), y.data(), static_cast<uint32_t>(x.size()), &slope, &intercept, &status);
  dumpValues(kArith, "linearFitCoefFor/cubic120", {slope, intercept});
  // The same points with x times 1e200, whose squares overflow.
  std::vector<double> hugeX(x.size());
  for (size_t i = 0; i < x.size(); ++i) hugeX[i] = x[i] * 1e200;
  nTOLVUX100_linearFitCoefFor(hugeX.data(), y.data(), static_cast<uint32_t>(x.size()), &slope, &intercept, &status);
  dumpValues(kArith, "linearFitCoefFor/cubic120HugeX", {slope, intercept});
  for (int32_t order = -1; order <= 6; ++order) {
    // Order k has k + 1 coefficients, so order -1 has none and leaves only its status line. The
    // status is new for each order, so that one failure does not silence the next fit.
    std::vector<double> coefficients(static_cast<size_t>(order + 1));
    int32_t polyfitStatus = 0;
    nTOLVUX100_polyfit(x.data(), y.data(), static_cast<int32_t>(x.size()), coefficients.data(), order, &polyfitStatus);
    const std::string key = "polyfit/cubic120/order=" + std::to_string(order);
    dumpWord(key + "/status", polyfitStatus);
    dumpValues(kArith, key, coefficients);
  }
  // Three equal abscissas determine no line. Both fits share the status of the linear fits above,
  // so their order matters, and slope and intercept still hold the previous fit's values on entry.
  const std::vector<double> same = {2.0, 2.0, 2.0};
  std::vector<double> coefficients(2);
  nTOLVUX100_polyfit(same.data(), x.data(), 3, coefficients.data(), 1, &status);
  dumpValues(kArith, "polyfit/singular", coefficients);
  nTOLVUX100_linearFitCoefFor(same.data(), x.data(), 3, &slope, &intercept, &status);
  dumpValues(kArith, "linearFitCoefFor/singular", {slope, intercept});
  dumpWord("fits/status", status);
}

void dumpVersions() {
  int32_t status = 0;
  dumpWord("getCurrentVersion", nTOLVUX100::getCurrentVersion(status).getCode());
  dumpWord("getOldestCompatibleVersion", nTOLVUX100::getOldestCompatibleVersion(status).getCode());
  // The second and third pairs lie one step outside the first: 0x01003FFF is just below
  // 0x01004000, and 0x1260C001 just above 0x1260C000.
  const uint32_t ranges[][2] = {{0x1260C000, 0x01004000}, {0x01003FFF, 0x01000000}, {0xFFFFFFFF, 0x1260C001},
                                {0x00000001, 0xFFFFFFFF}};
  for (const auto& range : ranges) {
    int32_t checked = 0;
    nTOLVUX100::compareVersion(tSSVersion(range[0]), tSSVersion(range[1]), checked, "result_dump");
    // The codes appear in decimal, so the first key is compareVersion/308330496-16793600.
    dumpWord("compareVersion/" + std::to_string(range[0]) + "-" + std::to_string(range[1]), checked);
  }
}

}  // namespace

int main() {
  // A single generator feeds everything, so the order of draws is part of the output format:
  // adding a set or moving a call below changes all inputs drawn later, and dumps from before and
  // after can no longer be compared.
  Generator generator(0x746f6c7675787521u);
  // Elements of a braced list are evaluated left to right, which fixes the order of the three
  // random sets. The values of "tiny64" are all subnormal or zero, so a build that flushes
  // subnormals to zero shows up there.
  const std::vector<Named> sets = {
      {"one", {2.75}},
      {"two", {3.0, 5.0}},
      {"special16", kSpecial},
      {"nonFinite8", kNonFinite},
      {"uniform63", uniform(generator, 63, -1000.0, 1000.0)},
      {"twoLevel500", twoLevel(generator, 500)},
      {"tiny64", uniform(generator, 64, -0x1p-1060, 0x1p-1060)},
  };
  dumpStatistics(sets, generator);
  dumpWindows(sets);
  dumpSpectra(generator);
  dumpFits(generator);
  dumpVersions();
  return 0;
}
