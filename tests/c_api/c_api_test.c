/* The exported interface as a C caller meets it: the public header compiled by a C compiler, the
   module linked as a calibration program links it. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tolvuxu.h"

static int failures = 0;
static int checks = 0;

static void check(int condition, const char* what) {
  ++checks;
  if (!condition) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

static int sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

static void testMeans(void) {
  const double samples[] = {1e16, 1.0, -1e16, 1.0};
  const int32_t integers[] = {2147483647, 2147483647};
  double mean = 0.0;
  int32_t status = 0;

  nTOLVUX100_doubleMean(samples, 4, &mean, &status);
  check(status == 0 && sameBits(mean, 0.25), "double mean in index order");
  tolvSignedLongMean(integers, 2, &mean);
  check(sameBits(mean, 2147483647.0), "integer mean without overflow");

  status = 0;
  nTOLVUX100_doubleMean(samples, 4, NULL, &status);
  check(status == kStatusNullArgument, "null mean reported");
  status = -1;
  nTOLVUX100_int32Mean(NULL, 2, NULL, &status);
  check(status == -1, "negative status on entry kept");
}

static void testFits(void) {
  const double x[] = {0.0, 1.0, 2.0, 3.0, 4.0};
  const double y[] = {1.0, 6.0, 17.0, 34.0, 57.0}; /* 1 + 2x + 3x^2 */
  double slope = 0.0, intercept = 0.0;
  double coefficients[3] = {0.0, 0.0, 0.0};
  int32_t status = 0;

  linearFitCoefFor(x, y, 2, &slope, &intercept);
  check(sameBits(slope, 5.0) && sameBits(intercept, 1.0), "line through two points");
  nTOLVUX100_polyfit(x, y, 5, coefficients, 2, &status);
  check(status == 0 && fabs(coefficients[0] - 1.0) < 1e-14 && fabs(coefficients[1] - 2.0) < 1e-14 &&
            fabs(coefficients[2] - 3.0) < 1e-14,
        "quadratic fit");
  nTOLVUX100_polyfit(x, y, 2, coefficients, 2, &status);
  check(status == kStatusInvalidCount && fabs(coefficients[2] - 3.0) < 1e-14, "too few points reported");
}

int main(void) {
  testMeans();
  testFits();
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
