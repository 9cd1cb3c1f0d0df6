/* A calibration step as a calibration program writes it: acquire a block of samples, reduce it with
   the library, check every status. The waveform is synthetic: a two-level signal with a DC offset and
   a small deterministic ripple, and the raw ADC codes it came from. */
#include <stdio.h>

#include "tolvuxu.h"

enum { kSamples = 64 };

static int report(const char* what, int32_t status) {
  if (status < 0) fprintf(stderr, "%s failed with status %d\n", what, (int)status);
  return status < 0;
}

int main(void) {
  double volts[kSamples];
  int32_t codes[kSamples];
  for (int i = 0; i < kSamples; ++i) {
    const double level = (i / 8) % 2 == 0 ? 0.25 : 3.0;
    const double ripple = 0.001 * (double)((i * 37) % 11 - 5);
    volts[i] = level + ripple;
    codes[i] = (int32_t)(volts[i] * 8192.0);
  }

  int32_t status = 0;
  int failed = 0;

  double mean = 0.0;
  nTOLVUX100_doubleMean(volts, kSamples, &mean, &status);
  failed |= report("doubleMean", status);
  printf("mean of the samples        %.17g\n", mean);

  double codeMean = 0.0;
  nTOLVUX100_int32Mean(codes, kSamples, &codeMean, &status);
  failed |= report("int32Mean", status);
  printf("mean of the ADC codes      %.17g\n", codeMean);

  double deviation = 0.0;
  nTOLVUX100_populationStandardDeviation(volts, kSamples, &deviation, &status);
  failed |= report("populationStandardDeviation", status);
  printf("population deviation       %.17g\n", deviation);

  double high = 0.0, low = 0.0, amplitude = 0.0;
  int32_t histogram[100];
  nTOLVUX100_findStateHisto(volts, kSamples, 100, histogram, &high, &low, &amplitude, &status);
  failed |= report("findStateHisto", status);
  printf("low and high state levels  %.17g %.17g\n", low, high);
  printf("amplitude                  %.17g\n", amplitude);

  /* The duty cycle against the midpoint of the two state levels. */
  double duty = 0.0;
  nTOLVUX100_doubleDutyCycleWithThreshold(volts, low + amplitude / 2.0, kSamples, &duty, &status);
  failed |= report("doubleDutyCycleWithThreshold", status);
  printf("duty cycle at the midpoint %.17g\n", duty);

  /* Levels through the Hanning window; the samples stay as they were. */
  double dc = 0.0, ac = 0.0;
  nTOLVUX100_estimateACDC(volts, kSamples, &ac, &dc, &status);
  failed |= report("estimateACDC", status);
  printf("windowed DC and AC levels  %.17g %.17g\n", dc, ac);

  /* The power spectrum of the windowed block, and its strongest bin above DC. */
  double spectrum[kSamples];
  for (int i = 0; i < kSamples; ++i) spectrum[i] = volts[i];
  nTOLVUX100_hanning(spectrum, kSamples, &status);
  nTOLVUX100_computeSpectrum(spectrum, kSamples, &status);
  failed |= report("hanning and computeSpectrum", status);
  int strongest = 1;
  for (int k = 2; k <= kSamples / 2; ++k) {
    if (spectrum[k] > spectrum[strongest]) strongest = k;
  }
  printf("power at DC                %.17g\n", spectrum[0]);
  printf("strongest bin and power    %d %.17g\n", strongest, spectrum[strongest]);

  /* The raw transform of the first eight samples, in the packed half-spectrum layout. */
  double transform[8];
  for (int i = 0; i < 8; ++i) transform[i] = volts[i];
  nTOLVUX100_realFFT(transform, 8, 3, &status);
  failed |= report("realFFT", status);
  printf("FFT of the first 8 samples");
  for (int i = 0; i < 8; ++i) printf(" %.17g", transform[i]);
  printf("\n");

  /* The converter's gain and offset: volts against codes, as a line and as a quadratic. */
  double codeValues[kSamples];
  for (int i = 0; i < kSamples; ++i) codeValues[i] = (double)codes[i];
  double gain = 0.0, offset = 0.0;
  nTOLVUX100_linearFitCoefFor(codeValues, volts, kSamples, &gain, &offset, &status);
  failed |= report("linearFitCoefFor", status);
  printf("volts per code and offset  %.17g %.17g\n", gain, offset);

  double quadratic[3];
  nTOLVUX100_polyfit(codeValues, volts, kSamples, quadratic, 2, &status);
  failed |= report("polyfit", status);
  printf("quadratic coefficients     %.17g %.17g %.17g\n", quadratic[0], quadratic[1], quadratic[2]);

  return failed;
}
