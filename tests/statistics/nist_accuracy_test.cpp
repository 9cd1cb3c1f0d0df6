// Accuracy of the mean and the population standard deviation against the certified values of the NIST
// StRD univariate data sets.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "support/nist_data.h"
#include "tolvuxu.h"

namespace {

struct CertifiedSet {
  std::vector<double> data;
  double mean = NAN;
  double sampleDeviation = NAN;  // divisor N - 1
};

// Reads one univariate set: one observation a line, its certified mean and sample deviation.
::testing::AssertionResult readCertifiedSet(const std::string& name, CertifiedSet& set) {
  tolvuxu::test::NistData data;
  const ::testing::AssertionResult read = tolvuxu::test::readNistData(name, 1, data);
  if (!read) return read;
  const std::vector<double>* mean = data.find("certified mean");
  const std::vector<double>* sampleDeviation = data.find("certified sd");
  if (mean == nullptr || sampleDeviation == nullptr || data.observations.size() < 2) {
    return ::testing::AssertionFailure() << name << ": no certified mean and sd, or fewer than two observations";
  }
  set.mean = (*mean)[0];
  set.sampleDeviation = (*sampleDeviation)[0];
  for (const std::vector<double>& observation : data.observations) set.data.push_back(observation[0]);
  return ::testing::AssertionSuccess();
}

// Significant digits of agreement, -log10 of the relative error; infinite when the result is exact.
double digitsReached(double computed, double certified) {
  return -log10(fabs(computed - certified) / fabs(certified));
}

constexpr double kExact = std::numeric_limits<double>::infinity();

struct AccuracyCase {
  const char* set;
  // Held half a digit below the figures the library reaches; kExact where it gives the certified value.
  double meanDigits;
  double deviationDigits;
};

const AccuracyCase kAccuracyCases[] = {
    {"PiDigits", kExact, 14.4},
    {"Lottery", 14.6, 15.2},
    {"Lew", kExact, 14.5},
    {"Mavro", kExact, 12.6},
    {"Michelso", 15.2, 13.3},
    {"NumAcc1", kExact, 15.4},
    {"NumAcc2", 13.5, 14.1},
    {"NumAcc3", 14.7, 8.9},
    {"NumAcc4", 13.5, 7.7},
};

// The certified deviations divide by N - 1, so the population deviation is rescaled by sqrt(n / (n - 1)).
TEST(NistAccuracy, MeanAndDeviationReachTheCertifiedDigits) {
  for (const AccuracyCase& row : kAccuracyCases) {
    SCOPED_TRACE(row.set);
    CertifiedSet set;
    ASSERT_TRUE(readCertifiedSet(row.set, set));
    const uint32_t count = static_cast<uint32_t>(set.data.size());
    double mean = 0.0;
    double deviation = 0.0;
    int32_t status = 0;
    nTOLVUX100_doubleMean(set.data.data(), count, &mean, &status);
    nTOLVUX100_populationStandardDeviation(set.data.data(), count, &deviation, &status);
    ASSERT_EQ(status, 0);
    const double sampleDeviation = deviation * sqrt(count / (count - 1.0));
    EXPECT_GE(digitsReached(mean, set.mean), row.meanDigits)
        << "mean " << tolvuxu::test::describe(mean) << ", certified " << tolvuxu::test::describe(set.mean);
    EXPECT_GE(digitsReached(sampleDeviation, set.sampleDeviation), row.deviationDigits)
        << "sample deviation " << tolvuxu::test::describe(sampleDeviation) << ", certified "
        << tolvuxu::test::describe(set.sampleDeviation);
  }
}

}  // namespace
