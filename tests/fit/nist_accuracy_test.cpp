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

struct DataSet {
  int32_t degree = -1;
  std::vector<double> certified;  // b0, b1, ...: coefficient k multiplies x^k
  std::vector<double> x, y;
};

// Reads one linear regression set: its data lines ("y x"), its degree and a certified b<k> for every
// k up to the degree.
::testing::AssertionResult readDataSet(const std::string& name, DataSet& set) {
  tolvuxu::test::NistData data;
  const ::testing::AssertionResult read = tolvuxu::test::readNistData(name, 2, data);
  if (!read) return read;
  const std::vector<double>* degree = data.find("degree");
  if (degree == nullptr || !((*degree)[0] >= 0 && (*degree)[0] <= 10) || (*degree)[0] != floor((*degree)[0])) {
    return ::testing::AssertionFailure() << name << ": no degree of 0 to 10";
  }
  set.degree = static_cast<int32_t>((*degree)[0]);
  for (int32_t k = 0; k <= set.degree; ++k) {
    const std::vector<double>* coefficient = data.find("certified b" + std::to_string(k));
    if (coefficient == nullptr) return ::testing::AssertionFailure() << name << ": no certified b" << k;
    set.certified.push_back((*coefficient)[0]);
  }
  for (const std::vector<double>& observation : data.observations) {
    set.y.push_back(observation[0]);
    set.x.push_back(observation[1]);
  }
  return ::testing::AssertionSuccess();
}

// Correct significant digits of the worst coefficient: the least −log10 of the relative error. An
// exact coefficient counts as 16 digits, all that a double holds, and a NaN as none.
double correctDigits(const std::vector<double>& certified, const std::vector<double>& fitted) {
  double digits = 16.0;
  for (size_t k = 0; k < certified.size(); ++k) {
    const double error = fabs(fitted[k] - certified[k]) / fabs(certified[k]);
    if (error != 0.0) digits = std::min(digits, error == error ? -log10(error) : 0.0);
  }
  return digits;
}

struct AccuracyCase {
  const char* name;
  double digits;  // as reached by polyfit; the test allows half a digit less
};

// Norris and Pontius, of lower difficulty, are held above 11 digits; the others record what rotations
// of the plain Vandermonde system reach.
const AccuracyCase kAccuracyCases[] = {
    {"Norris", 12.28},   {"Pontius", 12.09}, {"Filip", 7.69},    {"Wampler1", 9.62},
    {"Wampler2", 12.68}, {"Wampler3", 9.62}, {"Wampler4", 7.91}, {"Wampler5", 5.91},
};

std::vector<double> polyfitOf(const DataSet& set) {
  std::vector<double> coefficients(static_cast<size_t>(set.degree) + 1);
  int32_t status = 0;
  nTOLVUX100_polyfit(set.x.data(), set.y.data(), static_cast<int32_t>(set.x.size()), coefficients.data(), set.degree,
                     &status);
  EXPECT_EQ(status, 0);
  return coefficients;
}

TEST(NistAccuracy, PolyfitReachesTheCertifiedCoefficients) {
  for (const AccuracyCase& row : kAccuracyCases) {
    SCOPED_TRACE(row.name);
    DataSet set;
    ASSERT_TRUE(readDataSet(row.name, set));
    const double digits = correctDigits(set.certified, polyfitOf(set));
    printf("%-8s polyfit of degree %2d: %5.2f digits\n", row.name, set.degree, digits);
    EXPECT_GE(digits, row.digits - 0.5);
  }
}

TEST(NistAccuracy, LineFitReachesNorrisCertifiedCoefficients) {
  DataSet set;
  ASSERT_TRUE(readDataSet("Norris", set));
  ASSERT_EQ(set.degree, 1);
  double slope = 0, intercept = 0;
  int32_t status = 0;
  nTOLVUX100_linearFitCoefFor(set.x.data(), set.y.data(), static_cast<uint32_t>(set.x.size()), &slope, &intercept,
                              &status);
  EXPECT_EQ(status, 0);
  const double digits = correctDigits(set.certified, {intercept, slope});
  printf("Norris   line fit:             %5.2f digits\n", digits);
  EXPECT_GE(digits, 12.20 - 0.5);
}

// Eleven columns and 82 rows: every rotation, in its order, leaves its mark on these bits.
TEST(NistAccuracy, PolyfitOfFilipIsFixedToTheBit) {
  const double expected[] = {-0x1.6edf56339c3dbp+10, -0x1.5a85bf9349577p+11, -0x1.218be03644ac2p+11,
                             -0x1.19fe555ce618bp+10, -0x1.627a6dee2bff7p+8,  -0x1.2c7f2f1838303p+6,
                             -0x1.5c029b6395313p+3,  -0x1.0fed5297cd559p+0,  -0x1.1282a32aad291p-4,
                             -0x1.4375fda10511ep-9,  -0x1.52078b8b39cd2p-15};
  DataSet set;
  ASSERT_TRUE(readDataSet("Filip", set));
  ASSERT_EQ(set.degree, 10);
  const std::vector<double> coefficients = polyfitOf(set);
  for (size_t k = 0; k < coefficients.size(); ++k) EXPECT_SAME_BITS(expected[k], coefficients[k]) << "b" << k;
}

}  // namespace
