// Accuracy of the fits against the certified coefficients of the NIST StRD linear regression data
// sets. Both fits are fixed to the bit, so their accuracy on a data set is a fixed figure: each set is
// held at the number of correct digits it reaches (less half a digit), and a change that loses
// accuracy fails here.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/bit_exact.h"
#include "support/nist_data.h"
#include "tolvuxu.h"

namespace {

using namespace tolvuxu::reference;

std::vector<double> polyfitOf(const RegressionSet& set) {
  std::vector<double> coefficients(static_cast<size_t>(set.degree) + 1);
  int32_t status = 0;
  nTOLVUX100_polyfit(set.x.data(), set.y.data(), static_cast<int32_t>(set.x.size()), coefficients.data(), set.degree,
                     &status);
  EXPECT_EQ(status, 0);
  return coefficients;
}

TEST(NistAccuracy, PolyfitReachesTheCertifiedCoefficients) {
  for (const RegressionAccuracy& row : kPolyfitAccuracy) {
    SCOPED_TRACE(row.set);
    RegressionSet set;
    ASSERT_TRUE(tolvuxu::test::readNistSet(row.set, readRegressionSet, set));
    const double digits = correctDigits(set.certified, polyfitOf(set));
    printf("%-8s polyfit of degree %2d: %5.2f digits\n", row.set, set.degree, digits);
    EXPECT_GE(digits, requiredDigits(row.digits));
  }
}

TEST(NistAccuracy, LineFitReachesNorrisCertifiedCoefficients) {
  RegressionSet set;
  ASSERT_TRUE(tolvuxu::test::readNistSet(kLineFitAccuracy.set, readRegressionSet, set));
  ASSERT_EQ(set.degree, 1);
  double slope = 0, intercept = 0;
  int32_t status = 0;
  nTOLVUX100_linearFitCoefFor(set.x.data(), set.y.data(), static_cast<uint32_t>(set.x.size()), &slope, &intercept,
                              &status);
  EXPECT_EQ(status, 0);
  const double digits = correctDigits(set.certified, {intercept, slope});
  printf("Norris   line fit:             %5.2f digits\n", digits);
  EXPECT_GE(digits, requiredDigits(kLineFitAccuracy.digits));
}

// Eleven columns and 82 rows: every rotation, in its order, leaves its mark on these bits.
TEST(NistAccuracy, PolyfitOfFilipIsFixedToTheBit) {
  const double expected[] = {-0x1.6edf56339c3dbp+10, -0x1.5a85bf9349577p+11, -0x1.218be03644ac2p+11,
                             -0x1.19fe555ce618bp+10, -0x1.627a6dee2bff7p+8,  -0x1.2c7f2f1838303p+6,
                             -0x1.5c029b6395313p+3,  -0x1.0fed5297cd559p+0,  -0x1.1282a32aad291p-4,
                             -0x1.4375fda10511ep-9,  -0x1.52078b8b39cd2p-15};
  RegressionSet set;
  ASSERT_TRUE(tolvuxu::test::readNistSet("Filip", readRegressionSet, set));
  ASSERT_EQ(set.degree, 10);
  const std::vector<double> coefficients = polyfitOf(set);
  for (size_t k = 0; k < coefficients.size(); ++k) EXPECT_SAME_BITS(expected[k], coefficients[k]) << "b" << k;
}

}  // namespace
