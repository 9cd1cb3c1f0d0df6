/* The exported interface as a C caller meets it: the public header compiled by a C compiler, the
   module linked as a calibration program links it. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tolvuxu.h"

/* Two counters gather the outcome of the checks, which go on after a failure, and main turns them
   into the printed totals and the exit code. The test functions share nothing else, so their order
   is free. Within a test, one status variable passes from call to call and is cleared where a
   leftover failure would hide the next result. Floating-point results are compared bit for bit,
   except the polynomial fit's, which get a tolerance. */
static int failures = 0;
static int checks = 0;

static void check(int condition, const char* what) {
  ++checks;
  if (!condition) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

/* Unlike ==, this tells +0.0 from -0.0 and lets a NaN equal itself when its bits agree. */
static int sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

static void testMeans(void) {
  /* Doubles near 1e16 are 2 apart, so the first 1.0 is rounded away: the sum runs 1e16, 1e16, 0, 1
     and the mean is 0.25. Another order of summing could give 0.5. */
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
  /* The entry test on the status comes before the argument checks, so the null pointers are not
     reported over the -1. */
  status = -1;
  nTOLVUX100_int32Mean(NULL, 2, NULL, &status);
  check(status == -1, "negative status on entry kept");
}

static void testSpreadAndLevels(void) {
  const double samples[] = {-1.0, -1.0, 2.0, 2.0, 2.0};
  int32_t histogram[4];
  double deviation = 0.0, duty = 0.0, high = 0.0, low = 0.0, amplitude = 0.0;
  int32_t status = 0;

  /* The mean is 0.8 and the variance (2 · 3.24 + 3 · 1.44) / 5 = 2.16; the hexadecimal literal
     fixes the last bit of its root. */
  nTOLVUX100_populationStandardDeviation(samples, 5, &deviation, &status);
  check(status == 0 && sameBits(deviation, 0x1.783ddb1a48e37p+0), "population deviation");
  tolvDoubleDutyCycleWithThreshold(samples, 2.0, 5, &duty);
  check(sameBits(duty, 0.6), "duty cycle counts equal samples as high");
  check(tolvFindStateHisto(samples, 5, 4, histogram, &high, &low, &amplitude) == 0, "state levels succeed");
  /* Four bins over -1 to 2 are 0.75 wide, so the outer centres lie 0.375 inside the extremes:
     -0.625 and 1.625, 2.25 apart. */
  check(histogram[0] == 2 && histogram[3] == 3 && sameBits(low, -0.625) && sameBits(high, 1.625) &&
            sameBits(amplitude, 2.25),
        "state levels are bin centres");

  nTOLVUX100_doubleDutyCycleWithThreshold(NULL, 0.0, 0, &duty, &status);
  check(status == kStatusInvalidCount, "duty cycle checks the count first");
  check(tolvFindStateHisto(samples, 1, 4, histogram, &high, &low, &amplitude) == kStatusFlatSignal,
        "a single sample is a flat signal");
}

static void testWindows(void) {
  const double pair[] = {3.0, 5.0};
  const double hanning[] = {0.5, 0.5};
  double samples[] = {3.0, 5.0};
  double ac = -1.0;
  double dc = -1.0;
  int32_t status = 0;

  nTOLVUX100_hanning(samples, 2, &status);
  check(status == 0 && sameBits(samples[0], 0.0) && sameBits(samples[1], 5.0), "two-point Hanning factors 0 and 1");
  /* The window factors are 0 and 1, so DC is 2 · (5 / 2) = 5. Less that level, the windowed
     samples are both zero, hence no AC. The outputs start at -1.0 to show that they were written. */
  nTOLVUX100_estimateACDC(pair, 2, &ac, &dc, &status);
  check(status == 0 && sameBits(dc, 5.0) && sameBits(ac, 0.0), "AC and DC levels of two samples");
  estimateDC(pair, 0, &dc);
  check(sameBits(dc, 0.0), "DC of no samples is 0.0, unreported");

  nTOLVUX100_genCosWin(samples, 0, hanning, 2, &status);
  check(status == kStatusInvalidCount, "empty window reported");
  status = 0;
  nTOLVUX100_genCosWin(samples, 2, NULL, 2, &status);
  check(status == kStatusNullArgument, "null coefficients reported");
  check(sameBits(samples[1], 5.0), "rejected windows leave the samples");
}

static void testSpectrum(void) {
  double data[] = {1.0, 2.0, 3.0, 4.0};
  int32_t status = 0;

  nTOLVUX100_realFFT(data, 4, 2, &status);
  /* The transform is 10, -2+2i, -2; the imaginary 2 lands in the last element. */
  check(status == 0 && sameBits(data[0], 10.0) && sameBits(data[1], -2.0) && sameBits(data[2], -2.0) &&
            sameBits(data[3], 2.0),
        "real FFT in the packed half-spectrum layout");
  nTOLVUX100_realFFT(data, 4, 3, &status);
  check(status == kStatusInvalidCount && sameBits(data[0], 10.0), "mismatched log2 refused");

  double samples[] = {1.0, 2.0, 3.0, 4.0};
  computeSpectrum(samples, 4);
  /* These are squared magnitudes over 4², such as 8 / 16 = 0.5, and they add up to the mean square
     of the samples, 7.5. */
  check(sameBits(samples[0], 6.25) && sameBits(samples[1], 0.5) && sameBits(samples[2], 0.25) &&
            sameBits(samples[3], 0.5),
        "power spectrum");
  /* The refusal above left this same code in the status, so without the reset the next check could
     pass on the old value. */
  status = 0;
  nTOLVUX100_computeSpectrum(samples, 6, &status);
  check(status == kStatusInvalidCount && sameBits(samples[0], 6.25), "count that is no power of two refused");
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
  /* Order 2 needs three coefficients, more than two points determine; the earlier fit stays in the
     array. */
  nTOLVUX100_polyfit(x, y, 2, coefficients, 2, &status);
  check(status == kStatusInvalidCount && fabs(coefficients[2] - 3.0) < 1e-14, "too few points reported");
}

/* The names and meanings come from inline functions of the header, so a C caller can print a status. */
static void testStatusNames(void) {
  check(strcmp(tolvuxuStatusName(kStatusFlatSignal), "kStatusFlatSignal") == 0, "a code's name");
  check(strcmp(tolvuxuStatusMeaning(kStatusOutOfMemory), "scratch storage could not be allocated") == 0,
        "a code's meaning");
  check(strcmp(tolvuxuStatusName(0), "") == 0 && strcmp(tolvuxuStatusMeaning(-7), "") == 0,
        "other values have empty texts");
}

int main(void) {
  testStatusNames();
  testMeans();
  testSpreadAndLevels();
  testWindows();
  testSpectrum();
  testFits();
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
