// NIST StRD accuracy: the digits that the mean, the deviation and the fits reach on the certified
// sets, against the figures that this library's algorithms reach (reference/nist_accuracy.h, which
// the accuracy suites hold the library to as well). The results are fixed to the bit, so a set that
// falls short of its figure means a different library or a broken one. A set that cannot be read
// fails its checks with what is wrong with the file: no figure comes from data that was not there.
#include <math.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

#include "nist_accuracy.h"
#include "tolvuxu.h"
#include "validation_record.h"

namespace tolvuxu::measure::internal::validation {
namespace {

using tolvuxu::reference::kExact;

std::string digitsText(double digits) {
  if (digits == kExact) return "exact";
  char text[32];
  snprintf(text, sizeof text, "%.2f digits", digits);
  return text;
}

// Passes when `reached` is within the allowance of `figure`, the digits this library reaches on the
// set: "12.28 digits; this library reaches 12.28, at least 11.78 required".
Check digitsCheck(std::string name, double reached, double figure) {
  const double required = tolvuxu::reference::requiredDigits(figure);
  std::string detail = digitsText(reached);
  if (required == kExact) {
    detail += "; this library gives the certified value";
  } else {
    char text[80];
    snprintf(text, sizeof text, "; this library reaches %.2f, at least %.2f required", figure, required);
    detail += text;
  }
  return {std::move(name), reached >= required, detail};
}

Check failedCheck(std::string name, std::string detail) { return {std::move(name), false, std::move(detail)}; }

std::string setPath(const Settings& settings, const char* set) { return settings.nistFolder + "/" + set + ".dat"; }

void addUnivariateChecks(const Settings& settings, Section& section) {
  for (const tolvuxu::reference::UnivariateAccuracy& row : tolvuxu::reference::kUnivariateAccuracy) {
    const std::string meanName = std::string(row.set) + ": doubleMean";
    const std::string deviationName = std::string(row.set) + ": populationStandardDeviation as sample deviation";
    tolvuxu::reference::UnivariateSet set;
    const std::string fault = tolvuxu::reference::readUnivariateSet(setPath(settings, row.set), set);
    if (!fault.empty()) {
      section.checks.push_back(failedCheck(meanName, fault));
      section.checks.push_back(failedCheck(deviationName, fault));
      continue;
    }
    const auto count = static_cast<uint32_t>(set.data.size());
    double mean = NAN, deviation = NAN;
    int32_t status = 0;
    nTOLVUX100_doubleMean(set.data.data(), count, &mean, &status);
    nTOLVUX100_populationStandardDeviation(set.data.data(), count, &deviation, &status);
    if (status != 0) {
      section.checks.push_back(failedCheck(meanName, "status " + std::to_string(status)));
      section.checks.push_back(failedCheck(deviationName, "status " + std::to_string(status)));
      continue;
    }
    const double sampleDeviation = tolvuxu::reference::sampleDeviationOf(deviation, count);
    section.checks.push_back(
        digitsCheck(meanName, tolvuxu::reference::digitsReached(mean, set.mean), row.meanDigits));
    section.checks.push_back(digitsCheck(
        deviationName, tolvuxu::reference::digitsReached(sampleDeviation, set.sampleDeviation), row.deviationDigits));
  }
}

// The fitted coefficients' worst digits; kExact when every coefficient is the certified one.
double fitDigits(const std::vector<double>& certified, const std::vector<double>& fitted) {
  if (certified == fitted) return kExact;
  return tolvuxu::reference::correctDigits(certified, fitted);
}

void addRegressionChecks(const Settings& settings, Section& section) {
  for (const tolvuxu::reference::RegressionAccuracy& row : tolvuxu::reference::kPolyfitAccuracy) {
    const std::string name = std::string(row.set) + ": polyfit";
    tolvuxu::reference::RegressionSet set;
    const std::string fault = tolvuxu::reference::readRegressionSet(setPath(settings, row.set), set);
    if (!fault.empty()) {
      section.checks.push_back(failedCheck(name, fault));
      continue;
    }
    std::vector<double> coefficients(static_cast<size_t>(set.degree) + 1, NAN);
    int32_t status = 0;
    nTOLVUX100_polyfit(set.x.data(), set.y.data(), static_cast<int32_t>(set.x.size()), coefficients.data(), set.degree,
                       &status);
    if (status != 0) {
      section.checks.push_back(failedCheck(name, "status " + std::to_string(status)));
      continue;
    }
    section.checks.push_back(
        digitsCheck(name, fitDigits(set.certified, coefficients), row.digits));
  }

  const tolvuxu::reference::RegressionAccuracy& line = tolvuxu::reference::kLineFitAccuracy;
  const std::string name = std::string(line.set) + ": linearFitCoefFor";
  tolvuxu::reference::RegressionSet set;
  std::string fault = tolvuxu::reference::readRegressionSet(setPath(settings, line.set), set);
  if (fault.empty() && set.degree != 1) fault = setPath(settings, line.set) + ": not a straight line (degree 1)";
  if (!fault.empty()) {
    section.checks.push_back(failedCheck(name, fault));
    return;
  }
  double slope = NAN, intercept = NAN;
  int32_t status = 0;
  nTOLVUX100_linearFitCoefFor(set.x.data(), set.y.data(), static_cast<uint32_t>(set.x.size()), &slope, &intercept,
                              &status);
  if (status != 0) {
    section.checks.push_back(failedCheck(name, "status " + std::to_string(status)));
    return;
  }
  section.checks.push_back(
      digitsCheck(name, fitDigits(set.certified, {intercept, slope}), line.digits));
}

}  // namespace

Section nistAccuracy(const Settings& settings) {
  Section section{"nist_accuracy", "NIST StRD accuracy", {}};
  addUnivariateChecks(settings, section);
  addRegressionChecks(settings, section);
  return section;
}

}  // namespace tolvuxu::measure::internal::validation
