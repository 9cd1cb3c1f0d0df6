// Accuracy of the mean and the population standard deviation against the certified values of the NIST
// StRD univariate data sets.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "support/nist_data.h"
#include "tolvuxu.h"

namespace {

using namespace tolvuxu::reference;

// Reads each listed data set, runs the library's mean and population standard deviation over it,
// and compares the digits reached with the minimum that row asks for. A set that cannot be read,
// or a nonzero status, ends the whole test, while a missed digit count is recorded and the loop
// goes on.
TEST(NistAccuracy, MeanAndDeviationReachTheCertifiedDigits) {
  for (const UnivariateAccuracy& row : kUnivariateAccuracy) {
    SCOPED_TRACE(row.set);
    UnivariateSet set;
    ASSERT_TRUE(tolvuxu::test::readNistSet(row.set, readUnivariateSet, set));
    const uint32_t count = static_cast<uint32_t>(set.data.size());
    double mean = 0.0;
    double deviation = 0.0;
    int32_t status = 0;
    nTOLVUX100_doubleMean(set.data.data(), count, &mean, &status);
    nTOLVUX100_populationStandardDeviation(set.data.data(), count, &deviation, &status);
    ASSERT_EQ(status, 0);
    // The certified deviation divides by n - 1 and the population one by n, so they differ by
    // sqrt(n / (n - 1)), about 1.118 for n = 5.
    const double sampleDeviation = sampleDeviationOf(deviation, count);
    EXPECT_GE(digitsReached(mean, set.mean), requiredDigits(row.meanDigits))
        << "mean " << tolvuxu::test::describe(mean) << ", certified " << tolvuxu::test::describe(set.mean);
    EXPECT_GE(digitsReached(sampleDeviation, set.sampleDeviation), requiredDigits(row.deviationDigits))
        << "sample deviation " << tolvuxu::test::describe(sampleDeviation) << ", certified "
        << tolvuxu::test::describe(set.sampleDeviation);
  }
}

}  // namespace
