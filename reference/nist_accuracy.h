// The accuracy the library reaches on the certified NIST StRD sets: how the sets are read, how digits
// are counted, and the figures each set is held to. The accuracy suites and `tolvux validate` both hold
// the library to these figures, so a record and the suites cannot differ on them.
#ifndef TOLVUXU_REFERENCE_NIST_ACCURACY_H
#define TOLVUXU_REFERENCE_NIST_ACCURACY_H

#include <math.h>
#include <stdint.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "nist_data.h"

namespace tolvuxu::reference {

// ---- Univariate sets: the mean and the population deviation -------------------------------------

struct UnivariateSet {
  std::vector<double> data;
  double mean = NAN;
  double sampleDeviation = NAN;  // divisor N - 1
};

// Reads one univariate set: one observation a line, its certified mean and sample deviation. Returns
// what is wrong with the file, or nothing.
inline std::string readUnivariateSet(const std::string& path, UnivariateSet& set) {
  NistData data;
  const std::string fault = readNistData(path, 1, data);
  if (!fault.empty()) return fault;
  const std::vector<double>* mean = data.find("certified mean");
  const std::vector<double>* sampleDeviation = data.find("certified sd");
  if (mean == nullptr || sampleDeviation == nullptr || data.observations.size() < 2) {
    return path + ": no certified mean and sd, or fewer than two observations";
  }
  set.mean = (*mean)[0];
  set.sampleDeviation = (*sampleDeviation)[0];
  for (const std::vector<double>& observation : data.observations) set.data.push_back(observation[0]);
  return {};
}

// Significant digits of agreement, -log10 of the relative error; infinite when the result is exact.
inline double digitsReached(double computed, double certified) {
  return -log10(fabs(computed - certified) / fabs(certified));
}

// The certified deviations divide by N - 1, so the population deviation is rescaled by sqrt(n / (n - 1)).
inline double sampleDeviationOf(double populationDeviation, uint32_t count) {
  return populationDeviation * sqrt(count / (count - 1.0));
}

constexpr double kExact = std::numeric_limits<double>::infinity();

// How far below its figure a result may fall before it counts as lost accuracy: the figures are what
// this library's algorithms reach, to two decimals.
constexpr double kDigitsAllowance = 0.5;

// The digits a result must reach against the figure of its set.
constexpr double requiredDigits(double figure) { return figure == kExact ? kExact : figure - kDigitsAllowance; }

struct UnivariateAccuracy {
  const char* set;
  // The digits the library reaches for the mean and the sample deviation; kExact where it gives the
  // certified value.
  double meanDigits;
  double deviationDigits;
};

inline constexpr UnivariateAccuracy kUnivariateAccuracy[] = {
    {"PiDigits", kExact, 14.91}, {"Lottery", 15.18, 15.71},  {"Lew", kExact, 15.09},
    {"Mavro", kExact, 13.12},    {"Michelso", 15.72, 13.84}, {"NumAcc1", kExact, 15.95},
    {"NumAcc2", 14.03, 14.60},   {"NumAcc3", 15.24, 9.46},   {"NumAcc4", 14.01, 8.25},
};

// ---- Linear regression sets: the polynomial and line fits ----------------------------------------

struct RegressionSet {
  int32_t degree = -1;
  std::vector<double> certified;  // b0, b1, ...: coefficient k multiplies x^k
  std::vector<double> x, y;
};

// Reads one linear regression set: its data lines ("y x"), its degree and a certified b<k> for every
// k up to the degree. Returns what is wrong with the file, or nothing.
inline std::string readRegressionSet(const std::string& path, RegressionSet& set) {
  NistData data;
  const std::string fault = readNistData(path, 2, data);
  if (!fault.empty()) return fault;
  const std::vector<double>* degree = data.find("degree");
  if (degree == nullptr || !((*degree)[0] >= 0 && (*degree)[0] <= 10) || (*degree)[0] != floor((*degree)[0])) {
    return path + ": no degree of 0 to 10";
  }
  set.degree = static_cast<int32_t>((*degree)[0]);
  for (int32_t k = 0; k <= set.degree; ++k) {
    const std::vector<double>* coefficient = data.find("certified b" + std::to_string(k));
    if (coefficient == nullptr) return path + ": no certified b" + std::to_string(k);
    set.certified.push_back((*coefficient)[0]);
  }
  for (const std::vector<double>& observation : data.observations) {
    set.y.push_back(observation[0]);
    set.x.push_back(observation[1]);
  }
  return {};
}

// Correct significant digits of the worst coefficient: the least -log10 of the relative error. An
// exact coefficient counts as 16 digits, all that a double holds, and a NaN as none.
inline double correctDigits(const std::vector<double>& certified, const std::vector<double>& fitted) {
  double digits = 16.0;
  for (size_t k = 0; k < certified.size(); ++k) {
    const double error = fabs(fitted[k] - certified[k]) / fabs(certified[k]);
    if (error != 0.0) digits = std::min(digits, error == error ? -log10(error) : 0.0);
  }
  return digits;
}

struct RegressionAccuracy {
  const char* set;
  double digits;  // as reached by the fit
};

// Norris and Pontius, of lower difficulty, reach more than 11 digits; the others record what rotations
// of the plain Vandermonde system reach.
inline constexpr RegressionAccuracy kPolyfitAccuracy[] = {
    {"Norris", 12.28},   {"Pontius", 12.09}, {"Filip", 7.69},    {"Wampler1", 9.62},
    {"Wampler2", 12.68}, {"Wampler3", 9.62}, {"Wampler4", 7.91}, {"Wampler5", 5.91},
};

// The line fit on Norris, the one straight-line set.
inline constexpr RegressionAccuracy kLineFitAccuracy = {"Norris", 12.20};

}  // namespace tolvuxu::reference

#endif  // TOLVUXU_REFERENCE_NIST_ACCURACY_H
