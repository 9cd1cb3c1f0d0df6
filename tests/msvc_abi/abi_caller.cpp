// A caller of all 29 functions of the Windows module and of the measurement module's C interface,
// built by mingw-w64 and, for MSVC's ABI, by clang and lld-link against the MSVC import libraries. It
// prints every version code and text, every status and every double as its bits, and the size of
// every struct that crosses the measurement module's boundary; the diagnostic lines of failed version
// checks come from the platform library on standard error. Both builds must print the same, to the
// byte.
//
// Built for MSVC's ABI it has no C runtime of its own and no Windows SDK: it brings its entry point
// and _fltused, and takes its few system functions from kernel32 and msvcrt, declared here.
#include <stdint.h>
#include <tolvuxu.h>
#include <tolvuxu_measure.h>
#include <vexaru.h>

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, unsigned long count,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
__declspec(dllimport) int _snprintf(char* text, decltype(sizeof 0) size, const char* format, ...);
}

namespace {

void print(const char* text) {
  unsigned long length = 0;
  while (text[length] != '\0') ++length;
  unsigned long written = 0;
  WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), text, length, &written, nullptr);
}

// Both halves of the bits in hexadecimal: msvcrt's printf family reads no 64-bit length in every version.
void printDoubles(const char* label, const double* values, int count) {
  char line[64];
  print(label);
  for (int i = 0; i < count; ++i) {
    uint64_t bits = 0;
    __builtin_memcpy(&bits, &values[i], sizeof bits);
    _snprintf(line, sizeof line, " %08x%08x", static_cast<unsigned>(bits >> 32), static_cast<unsigned>(bits));
    print(line);
  }
  print("\n");
}

void printStatus(const char* label, int32_t status) {
  char line[160];
  _snprintf(line, sizeof line, "%s: status %d\n", label, static_cast<int>(status));
  print(line);
}

void printVersion(const char* label, const tSSVersion& version, int32_t status) {
  char text[tSSVersion::kTextSize];
  version.toString(text);
  char line[160];
  _snprintf(line, sizeof line, "%s: code %08x text %s status %d\n", label, static_cast<unsigned>(version.getCode()),
            text, static_cast<int>(status));
  print(line);
}

// Each line ends with its status: a negative status on entry must come back untouched from every query.
void callVersions() {
  const int32_t entries[] = {0, 5, -7};
  for (int32_t entry : entries) {
    int32_t status = entry;
    printVersion("getCurrentVersion", nTOLVUX100::getCurrentVersion(status), status);
    printVersion("getOldestCompatibleVersion", nTOLVUX100::getOldestCompatibleVersion(status), status);
  }

  // The three failures and a pass, named and anonymous; each failure prints its diagnostic line.
  struct Range {
    uint32_t newest;
    uint32_t oldest;
    int32_t status;
  };
  const Range ranges[] = {{0x1260C000u, 0x01004000u, 3},
                          {0x00000001u, 0xFFFFFFFFu, 0},
                          {0x01003FFFu, 0x01000000u, 3},
                          {0xFFFFFFFFu, 0x1260C001u, 0},
                          {0x00000001u, 0xFFFFFFFFu, -1}};
  for (const Range& range : ranges) {
    const char* const components[] = {"msvc caller", nullptr};
    for (const char* component : components) {
      tSSVersion newest;
      newest.setCode(range.newest);
      const tSSVersion oldest(range.oldest);
      int32_t status = range.status;
      nTOLVUX100::compareVersion(newest, oldest, status, component);
      printStatus("compareVersion", status);
    }
  }
  tSSVersion copy;
  int32_t status = 0;
  copy = nTOLVUX100::getCurrentVersion(status);
  printVersion("copy of the current version", copy, status);
}

void callStatistics() {
  const double samples[] = {1e16, 1.0, -1e16, 1.0, 0.1, -2.5, 3.75, 0.3};
  const int32_t integers[] = {2147483647, 2147483647, -5, 12};
  double results[8] = {};
  int32_t status = 0;

  nTOLVUX100_doubleMean(samples, 8, &results[0], &status);
  tolvDoubleMean(samples, 7, &results[1]);
  nTOLVUX100_int32Mean(integers, 4, &results[2], &status);
  tolvSignedLongMean(integers, 3, &results[3]);
  nTOLVUX100_populationStandardDeviation(samples + 4, 4, &results[4], &status);
  tolvPopulationStandardDeviation(samples, 8, &results[5]);
  nTOLVUX100_doubleDutyCycleWithThreshold(samples, 0.3, 8, &results[6], &status);
  tolvDoubleDutyCycleWithThreshold(samples, 1.0, 8, &results[7]);
  printDoubles("means, deviations, duty cycles", results, 8);
  printStatus("statistics", status);

  int32_t histogram[5] = {};
  double levels[6] = {};
  const double wave[] = {-1.0, -1.0, 2.0, 2.0, 2.0, 0.5, -0.9, 1.9};
  nTOLVUX100_findStateHisto(wave, 8, 5, histogram, &levels[0], &levels[1], &levels[2], &status);
  printStatus("findStateHisto", status);
  char line[96];
  _snprintf(line, sizeof line, "histogram %d %d %d %d %d\n", histogram[0], histogram[1], histogram[2], histogram[3],
            histogram[4]);
  print(line);
  printStatus("tolvFindStateHisto", tolvFindStateHisto(wave, 8, 4, histogram, &levels[3], &levels[4], &levels[5]));
  printDoubles("state levels", levels, 6);
  printStatus("tolvFindStateHisto flat", tolvFindStateHisto(wave, 1, 4, histogram, &levels[3], &levels[4], &levels[5]));

  status = 0;
  nTOLVUX100_doubleDutyCycleWithThreshold(nullptr, 0.0, 0, &results[0], &status);
  printStatus("duty cycle of no samples", status);
  status = 7;
  nTOLVUX100_doubleMean(nullptr, 2, &results[0], &status);
  printStatus("mean of no array", status);
}

void callWindows() {
  double samples[16];
  for (int i = 0; i < 16; ++i) samples[i] = 1.0 + 0.125 * i;
  double hanning[16];
  __builtin_memcpy(hanning, samples, sizeof samples);
  int32_t status = 0;

  const double blackman[] = {0.42, 0.5, 0.08};
  nTOLVUX100_genCosWin(samples, 16, blackman, 3, &status);
  printDoubles("genCosWin", samples, 16);
  tolvGenCosWin(samples, 16, blackman, 1);
  nTOLVUX100_hanning(hanning, 16, &status);
  printDoubles("hanning", hanning, 16);
  tolvHanning(hanning, 15);
  printDoubles("tolvHanning", hanning, 16);
  printStatus("windows", status);
  nTOLVUX100_hanning(hanning, 0, &status);
  printStatus("hanning of no samples", status);

  const double wave[] = {0.5, 1.25, -0.75, 2.0, 0.0, -1.5, 1.0, 0.25, 3.0, -2.0};
  double levels[5] = {};
  status = 0;
  nTOLVUX100_estimateDC(wave, 10, &levels[0], &status);
  estimateDC(wave, 9, &levels[1]);
  nTOLVUX100_estimateACDC(wave, 10, &levels[2], &levels[3], &status);
  estimateACDC(wave, 9, &levels[4], &levels[4]);
  printDoubles("DC and AC", levels, 5);
  printStatus("estimates", status);
  nTOLVUX100_estimateACDC(wave, 10, nullptr, &levels[0], &status);
  printStatus("estimate without an output", status);
}

void callSpectrum() {
  double data[16];
  for (int i = 0; i < 16; ++i) data[i] = (i % 5) - 1.5 + 0.03125 * i * i;
  double spectrum[16];
  __builtin_memcpy(spectrum, data, sizeof data);
  double plain[8];
  __builtin_memcpy(plain, data, sizeof plain);
  int32_t status = 0;

  nTOLVUX100_realFFT(data, 16, 4, &status);
  printDoubles("realFFT", data, 16);
  realFFT(plain, 8, 3);
  printDoubles("plain realFFT", plain, 8);
  nTOLVUX100_computeSpectrum(spectrum, 16, &status);
  printDoubles("computeSpectrum", spectrum, 16);
  computeSpectrum(plain, 8);
  printDoubles("plain computeSpectrum", plain, 8);
  printStatus("spectrum", status);
  nTOLVUX100_realFFT(data, 12, 3, &status);
  printStatus("realFFT of 12", status);
}

void callFits() {
  const double x[] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
  const double y[] = {1.1, 1.9, 3.2, 3.9, 5.1, 6.2, 6.8};
  double line[4] = {};
  double coefficients[6] = {};
  int32_t status = 0;

  nTOLVUX100_linearFitCoefFor(x, y, 7, &line[0], &line[1], &status);
  linearFitCoefFor(x, y, 5, &line[2], &line[3]);
  printDoubles("linearFitCoefFor", line, 4);
  nTOLVUX100_polyfit(x, y, 7, coefficients, 2, &status);
  polyfit(x, y, 6, coefficients + 3, 2);
  printDoubles("polyfit", coefficients, 6);
  printStatus("fits", status);
  nTOLVUX100_polyfit(x, y, 2, coefficients, 3, &status);
  printStatus("polyfit with too few points", status);
}

// A struct laid out otherwise by the two compilers would be read wrongly across the boundary.
void printStructSizes() {
  const struct {
    const char* name;
    decltype(sizeof 0) size;
  } structs[] = {{"tolvm_column", sizeof(tolvm_column)},
                 {"tolvm_capture_options", sizeof(tolvm_capture_options)},
                 {"tolvm_capture_info", sizeof(tolvm_capture_info)},
                 {"tolvm_statistics_options", sizeof(tolvm_statistics_options)},
                 {"tolvm_statistics_result", sizeof(tolvm_statistics_result)},
                 {"tolvm_spectrum_options", sizeof(tolvm_spectrum_options)},
                 {"tolvm_peak", sizeof(tolvm_peak)},
                 {"tolvm_spectrum_result", sizeof(tolvm_spectrum_result)},
                 {"tolvm_sine_options", sizeof(tolvm_sine_options)},
                 {"tolvm_harmonic", sizeof(tolvm_harmonic)},
                 {"tolvm_sine_result", sizeof(tolvm_sine_result)},
                 {"tolvm_fit_options", sizeof(tolvm_fit_options)},
                 {"tolvm_fit_result", sizeof(tolvm_fit_result)},
                 {"tolvm_validation_options", sizeof(tolvm_validation_options)},
                 {"tolvm_record_item", sizeof(tolvm_record_item)},
                 {"tolvm_record_check", sizeof(tolvm_record_check)}};
  char line[96];
  for (const auto& entry : structs) {
    _snprintf(line, sizeof line, "sizeof %s %u\n", entry.name, static_cast<unsigned>(entry.size));
    print(line);
  }
}

void callMeasureErrors() {
  char line[192];
  _snprintf(line, sizeof line, "tolvm_version %s\n", tolvm_version());
  print(line);
  const tolvm_error codes[] = {TOLVM_OK, TOLVM_ERROR_INVALID_ARGUMENT, TOLVM_ERROR_BAD_INPUT, TOLVM_ERROR_REFUSED,
                               TOLVM_ERROR_OUT_OF_MEMORY, TOLVM_ERROR_UNSUPPORTED, -1};
  for (tolvm_error code : codes) {
    _snprintf(line, sizeof line, "tolvm_error_name %d %s\n", static_cast<int>(code), tolvm_error_name(code));
    print(line);
  }
  _snprintf(line, sizeof line, "last error %d status %d message \"%s\"\n", static_cast<int>(tolvm_last_error_code()),
            static_cast<int>(tolvm_last_error_status()), tolvm_last_error_message());
  print(line);

  // size_t in and out: a truncated text and the whole length.
  const int32_t statuses[] = {kStatusInvalidCount, kStatusFlatSignal, -7};
  for (int32_t status : statuses) {
    char text[24];
    const auto length = tolvm_describe_status(status, text, sizeof text);
    _snprintf(line, sizeof line, "tolvm_describe_status %d length %u text %s\n", static_cast<int>(status),
              static_cast<unsigned>(length), text);
    print(line);
  }
}

// Doubles and 64-bit counts by value, and structs and arrays through pointers.
void callSpectra() {
  double frequencies[2] = {tolvm_bin_frequency(3.0, 8, 1000.0), tolvm_bin_frequency(2.5, 1024, 48000.0)};
  printDoubles("tolvm_bin_frequency", frequencies, 2);

  double samples[64];
  for (int i = 0; i < 64; ++i) samples[i] = 0.5 + 0.25 * ((i * 5) % 16) - 0.0625 * ((i * 11) % 7);
  tolvm_spectrum_options options;
  tolvm_spectrum_options_init(&options);
  options.window = TOLVM_WINDOW_HANNING;
  options.sample_rate = 1000.0;
  tolvm_spectrum_result spectrum;
  spectrum.size = sizeof spectrum;
  tolvm_peak peaks[3];
  printStatus("tolvm_find_peaks", tolvm_find_peaks(samples, 64, &options, &spectrum, peaks, 3));
  const double levels[] = {spectrum.dc_power, spectrum.reference_power, static_cast<double>(spectrum.peak_count)};
  printDoubles("spectrum", levels, 3);
  for (const tolvm_peak& peak : peaks) {
    const double fields[] = {static_cast<double>(peak.bin), peak.position, peak.frequency, peak.power, peak.decibels};
    printDoubles("peak", fields, 5);
  }

  tolvm_sine_options sine;
  tolvm_sine_options_init(&sine);
  tolvm_sine_result test;
  test.size = sizeof test;
  tolvm_harmonic harmonics[2];
  printStatus("tolvm_sine_test", tolvm_sine_test(samples, 64, &sine, &test, harmonics, 2));
  const double figures[] = {test.fundamental_bin, test.amplitude, test.thd_db, test.snr_db, test.sinad_db, test.enob,
                            test.sfdr_db, static_cast<double>(test.harmonic_count),
                            static_cast<double>(test.noise_bins), test.noise_floor_db};
  printDoubles("sine-wave test", figures, 10);
  printDoubles("harmonic powers", &harmonics[0].power, 1);

  printStatus("tolvm_find_peaks of 6 samples", tolvm_find_peaks(samples, 6, &options, &spectrum, peaks, 3));
  printStatus("core status", tolvm_last_error_status());
  print(tolvm_last_error_message());
  print("\n");
}

void callMeasureStatisticsAndFits() {
  const double wave[] = {-1.0, -1.0, 2.0, 2.0, 2.0, 0.5, -0.9, 1.9};
  tolvm_statistics_options options;
  tolvm_statistics_options_init(&options);
  options.bins = 5;
  // Static: the result, with the texts of the figures that have no value, is larger than a page, and
  // a stack frame that large takes the C runtime's stack probe, which this caller has none of.
  static tolvm_statistics_result statistics;
  statistics.size = sizeof statistics;
  printStatus("tolvm_statistics", tolvm_statistics(wave, 8, &options, &statistics));
  const double summary[] = {static_cast<double>(statistics.samples), statistics.mean, statistics.deviation,
                            statistics.dc, statistics.ac, static_cast<double>(statistics.bins), statistics.low,
                            statistics.high, statistics.amplitude, statistics.threshold, statistics.duty_cycle};
  printDoubles("statistics", summary, 11);

  const double x[] = {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0};
  const double y[] = {1.1, 1.9, 3.2, 3.9, 5.1, 6.2, 6.8};
  tolvm_fit_options order;
  tolvm_fit_options_init(&order);
  order.order = 2;
  tolvm_fit_result fit;
  fit.size = sizeof fit;
  double coefficients[3] = {};
  double fitted[7] = {};
  double residuals[7] = {};
  printStatus("tolvm_fit", tolvm_fit(x, y, 7, &order, &fit, coefficients, fitted, residuals));
  const double figures[] = {static_cast<double>(fit.points), static_cast<double>(fit.order), fit.slope,
                            fit.intercept, fit.residual_rms, fit.largest_residual, fit.largest_residual_x,
                            fit.r_squared};
  printDoubles("fit", figures, 8);
  printDoubles("coefficients", coefficients, 3);
  printDoubles("residuals", residuals, 7);
}

// The record through its opaque handle; its identification names the calling program, so only the
// checks are printed.
void callValidation() {
  tolvm_record* record = nullptr;
  printStatus("tolvm_validate", tolvm_validate(nullptr, &record));
  char line[128];
  _snprintf(line, sizeof line, "record passed %d, %u checks, %u failed\n", static_cast<int>(tolvm_record_passed(record)),
            static_cast<unsigned>(tolvm_record_check_count(record)),
            static_cast<unsigned>(tolvm_record_failure_count(record)));
  print(line);
  tolvm_record_check check;
  check.size = sizeof check;
  printStatus("tolvm_record_check_at", tolvm_record_check_at(record, 0, &check));
  _snprintf(line, sizeof line, "first check %s: %s\n", check.section_key, check.name);
  print(line);
  tolvm_record_free(record);
}

int run() {
  callVersions();
  callStatistics();
  callWindows();
  callSpectrum();
  callFits();
  printStructSizes();
  callMeasureErrors();
  callSpectra();
  callMeasureStatisticsAndFits();
  callValidation();
  return 0;
}

}  // namespace

#if defined(_MSC_VER)
// The compiler refers to _fltused from every object that uses floating point; the C runtime that
// would define it is not linked.
extern "C" int _fltused = 0;

extern "C" void callerEntry() { ExitProcess(static_cast<unsigned int>(run())); }
#else
int main() { return run(); }
#endif
