/* The measurement library's C interface as a C caller meets it: tolvuxu_measure.h compiled by a C
   compiler as C11, the module linked as a calibration program links it. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tolvuxu.h"
#include "tolvuxu_measure.h"

static int failures = 0;
static int checks = 0;

static void check(int condition, const char* what) {
  ++checks;
  if (!condition) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

/* Runs first: no call of this thread has failed yet. */
static void testNoErrorYet(void) {
  check(tolvm_last_error_code() == TOLVM_OK, "no last error code before a failure");
  check(strcmp(tolvm_last_error_message(), "") == 0, "no last error message before a failure");
  check(tolvm_last_error_status() == 0, "no core status before a failure");
}

static void testErrorNames(void) {
  static const struct {
    tolvm_error code;
    const char* name;
  } names[] = {{TOLVM_OK, "TOLVM_OK"},
               {TOLVM_ERROR_INVALID_ARGUMENT, "TOLVM_ERROR_INVALID_ARGUMENT"},
               {TOLVM_ERROR_BAD_INPUT, "TOLVM_ERROR_BAD_INPUT"},
               {TOLVM_ERROR_REFUSED, "TOLVM_ERROR_REFUSED"},
               {TOLVM_ERROR_OUT_OF_MEMORY, "TOLVM_ERROR_OUT_OF_MEMORY"},
               {TOLVM_ERROR_UNSUPPORTED, "TOLVM_ERROR_UNSUPPORTED"},
               {-1, "unknown error"},
               {6, "unknown error"},
               {kStatusInvalidCount, "unknown error"}};
  size_t i;
  for (i = 0; i < sizeof names / sizeof names[0]; ++i) {
    char what[96];
    snprintf(what, sizeof what, "the name of code %d", (int)names[i].code);
    check(strcmp(tolvm_error_name(names[i].code), names[i].name) == 0, what);
  }
}

/* tolvm_describe_status writes as snprintf does: the whole length returned, at most capacity bytes
   written with the terminating zero, nothing past them. */
static void testDescribeStatus(void) {
  static const char invalidCount[] = "kStatusInvalidCount (-50008): a count argument is out of its range";
  char text[96];
  size_t length;

  memset(text, 'x', sizeof text);
  length = tolvm_describe_status(kStatusInvalidCount, text, sizeof text);
  check(length == strlen(invalidCount) && strcmp(text, invalidCount) == 0, "a core status described");

  length = tolvm_describe_status(-7, text, sizeof text);
  check(length == 9 && strcmp(text, "status -7") == 0, "a status the core does not list");

  memset(text, 'x', sizeof text);
  length = tolvm_describe_status(kStatusInvalidCount, text, 11);
  check(length == strlen(invalidCount) && strcmp(text, "kStatusInv") == 0 && text[11] == 'x',
        "a short capacity truncates and writes nothing past it");

  memset(text, 'x', sizeof text);
  length = tolvm_describe_status(kStatusInvalidCount, text, 0);
  check(length == strlen(invalidCount) && text[0] == 'x', "capacity 0 writes nothing");
  check(tolvm_describe_status(kStatusInvalidCount, NULL, 0) == strlen(invalidCount), "the length alone, for sizing");
}

static int allBytesAre(const unsigned char* bytes, size_t count, unsigned char value) {
  size_t i;
  for (i = 0; i < count; ++i) {
    if (bytes[i] != value) return 0;
  }
  return 1;
}

/* The init functions fill in the size and the defaults. */
static void testOptionDefaults(void) {
  tolvm_statistics_options statistics;
  tolvm_spectrum_options spectrum;
  tolvm_sine_options sine;
  tolvm_fit_options fit;
  tolvm_validation_options validation;
  memset(&statistics, 0xA5, sizeof statistics);
  memset(&spectrum, 0xA5, sizeof spectrum);
  memset(&sine, 0xA5, sizeof sine);
  memset(&fit, 0xA5, sizeof fit);
  memset(&validation, 0xA5, sizeof validation);
  tolvm_statistics_options_init(&statistics);
  tolvm_spectrum_options_init(&spectrum);
  tolvm_sine_options_init(&sine);
  tolvm_fit_options_init(&fit);
  tolvm_validation_options_init(&validation);
  check(statistics.size == sizeof statistics && statistics.bins == 100 && statistics.has_threshold == 0,
        "statistics options' defaults");
  check(fit.size == sizeof fit && fit.order == -1, "fit options' defaults: the straight line");
  check(validation.size == sizeof validation && validation.nist_folder == NULL && validation.caller == NULL,
        "validation options' defaults");
  check(spectrum.size == sizeof spectrum && spectrum.window == TOLVM_WINDOW_NONE && spectrum.peaks == 5 &&
            spectrum.interpolate == 1 && spectrum.every_bin == 0 && isnan(spectrum.sample_rate) &&
            spectrum.full_scale == 0,
        "spectrum options' defaults");
  check(sine.size == sizeof sine && sine.window == TOLVM_WINDOW_BLACKMAN_HARRIS_7 && sine.harmonics == 5 &&
            isnan(sine.sample_rate) && sine.full_scale == 0 && isnan(sine.fundamental),
        "sine-wave test options' defaults");
}

/* A program built against version 1.0.0 has the shorter structs of that version: its init functions
   fill them to their end and no further, and the sized forms write no byte past the size given. */
static void testInitStopsAtTheCallersStruct(void) {
  unsigned char bytes[sizeof(tolvm_spectrum_options) + 16];
  const size_t released = offsetof(tolvm_spectrum_options, full_scale_amplitude);
  tolvm_spectrum_options* options = (tolvm_spectrum_options*)(void*)bytes;
  memset(bytes, 0xA5, sizeof bytes);
  (tolvm_spectrum_options_init)(options);
  check(options->size == released && options->peaks == 5 && allBytesAre(bytes + released, sizeof bytes - released, 0xA5),
        "the 1.0.0 entry point fills the 1.0.0 struct and nothing past it");
  memset(bytes, 0xA5, sizeof bytes);
  tolvm_statistics_options_init_size((tolvm_statistics_options*)(void*)bytes, 12);
  check(allBytesAre(bytes + 12, sizeof bytes - 12, 0xA5), "the sized init writes no byte past its size");
  memset(bytes, 0xA5, sizeof bytes);
  tolvm_fit_options_init_size((tolvm_fit_options*)(void*)bytes, sizeof(size_t) - 1);
  check(allBytesAre(bytes, sizeof bytes, 0xA5), "a size that holds no size field writes nothing");
}

/* Structs that begin with their size: one below the first version's is refused and left as it was; one
   from a caller built against a later version is read and written only as far as this version knows
   it, its size kept. Eight samples of a cosine at bin 2 make a peak whose place is known. */
static void testStructSizes(void) {
  const double cosine[8] = {1.0, 0.0, -1.0, 0.0, 1.0, 0.0, -1.0, 0.0};
  struct {
    tolvm_spectrum_options options;
    double later;
  } grownOptions;
  struct {
    tolvm_spectrum_result result;
    unsigned char later[24];
  } grown;
  tolvm_spectrum_options options;
  tolvm_spectrum_result result;
  tolvm_peak peak;
  tolvm_error code;

  memset(&result, 0xA5, sizeof result);
  result.size = sizeof result - 1;
  code = tolvm_find_peaks(cosine, 8, NULL, &result, &peak, 1);
  check(code == TOLVM_ERROR_INVALID_ARGUMENT && tolvm_last_error_code() == TOLVM_ERROR_INVALID_ARGUMENT &&
            strstr(tolvm_last_error_message(), "result->size") != NULL && tolvm_last_error_status() == 0,
        "a result struct below its first version's size is refused");
  check(result.size == sizeof result - 1 && allBytesAre((const unsigned char*)&result + sizeof result.size,
                                                         sizeof result - sizeof result.size, 0xA5),
        "a refused result struct is left as it was");

  tolvm_spectrum_options_init(&options);
  options.size = sizeof(size_t);
  result.size = sizeof result;
  check(tolvm_find_peaks(cosine, 8, &options, &result, &peak, 1) == TOLVM_ERROR_INVALID_ARGUMENT,
        "an options struct below its first version's size is refused");

  tolvm_spectrum_options_init(&grownOptions.options);
  grownOptions.options.size = sizeof grownOptions;
  grownOptions.options.peaks = 1;
  grownOptions.later = 1.0;
  memset(&grown, 0xA5, sizeof grown);
  grown.result.size = sizeof grown;
  code = tolvm_find_peaks(cosine, 8, &grownOptions.options, &grown.result, &peak, 1);
  check(code == TOLVM_OK && grown.result.size == sizeof grown && grown.result.samples == 8 &&
            grown.result.peak_count == 1 && peak.bin == 2,
        "structs of a later version are read and written as this version knows them");
  check(allBytesAre(grown.later, sizeof grown.later, 0xA5), "nothing written past this version's result");
}

/* A refusal by the core comes back as TOLVM_ERROR_REFUSED with the core's status and its message. */
static void testRefusal(void) {
  const double six[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
  tolvm_spectrum_result result;
  result.size = sizeof result;
  check(tolvm_find_peaks(six, 6, NULL, &result, NULL, 0) == TOLVM_ERROR_REFUSED &&
            tolvm_last_error_code() == TOLVM_ERROR_REFUSED && tolvm_last_error_status() == kStatusInvalidCount &&
            strstr(tolvm_last_error_message(), "refused 6 samples") != NULL,
        "the core's refusal, its status and its message");
}

/* A summary and a fit from C, options null for the defaults: the fields land where the header puts them. */
static void testStatisticsAndFit(void) {
  const double samples[5] = {-1.0, -1.0, 2.0, 2.0, 2.0};
  const double x[4] = {0.0, 1.0, 2.0, 3.0};
  const double y[4] = {1.0, 3.0, 5.0, 7.0};
  tolvm_statistics_result statistics;
  tolvm_fit_result fit;
  double fitted[4] = {0.0, 0.0, 0.0, 0.0};
  double residuals[4] = {1.0, 1.0, 1.0, 1.0};

  statistics.size = sizeof statistics;
  check(tolvm_statistics(samples, 5, NULL, &statistics) == TOLVM_OK && statistics.samples == 5 &&
            statistics.mean == 0.8 && statistics.deviation == 0x1.783ddb1a48e37p+0 && statistics.bins == 100 &&
            statistics.duty_cycle == 0.6,
        "statistics of five samples");

  fit.size = sizeof fit;
  check(tolvm_fit(x, y, 4, NULL, &fit, NULL, fitted, residuals) == TOLVM_OK && fit.points == 4 && fit.order == -1 &&
            fabs(fit.slope - 2.0) < 1e-14 && fabs(fit.intercept - 1.0) < 1e-14 && fabs(fitted[3] - 7.0) < 1e-14 &&
            fabs(residuals[0]) < 1e-14 && fabs(fit.r_squared - 1.0) < 1e-14,
        "the line through four points, its fitted values and residuals");
}

static void testBinFrequency(void) {
  check(tolvm_bin_frequency(3.0, 8, 1000.0) == 375.0 && tolvm_bin_frequency(2.5, 1024, 48000.0) == 117.1875,
        "a bin's frequency");
}

/* The number grammar of the captures: the text's own bytes only, no terminating zero needed; a
   refusal leaves the value as it was. */
static void testParseNumber(void) {
  double value = 7.0;
  check(tolvm_parse_number("0x1.8p+0 trailing", 8, &value) == TOLVM_OK && value == 1.5, "a hexadecimal float");
  check(tolvm_parse_number("-inf", 4, &value) == TOLVM_OK && value < -1e308, "an infinity");
  value = 7.0;
  check(tolvm_parse_number("1e", 2, &value) == TOLVM_ERROR_BAD_INPUT && value == 7.0 &&
            strcmp(tolvm_last_error_message(), "\"1e\" is not a number") == 0,
        "a field that starts as a number but is none");
  check(tolvm_parse_number("1e999", 5, &value) == TOLVM_ERROR_BAD_INPUT && value == 7.0 &&
            strcmp(tolvm_last_error_message(), "\"1e999\" is out of the range of doubles") == 0,
        "a number beyond the doubles");
  check(tolvm_parse_number(NULL, 0, &value) == TOLVM_ERROR_BAD_INPUT, "no text at all");
  check(tolvm_parse_number("1", 1, NULL) == TOLVM_ERROR_INVALID_ARGUMENT, "no place for the value");
}

/* The statistics' figures by name and in words, the tool's and the package's, and "" for no figure. */
static void testStatisticsFigureTexts(void) {
  check(strcmp(tolvm_statistics_figure_name(TOLVM_STATISTICS_MEAN_UNCERTAINTY), "mean_uncertainty") == 0 &&
            strcmp(tolvm_statistics_figure_label(TOLVM_STATISTICS_MEAN_UNCERTAINTY), "u(mean) = s / sqrt(n)") == 0 &&
            strcmp(tolvm_statistics_figure_name(TOLVM_STATISTICS_DUTY_CYCLE), "duty_cycle") == 0,
        "a figure's name and words");
  check(tolvm_statistics_figure_name(TOLVM_STATISTICS_FIGURES)[0] == '\0' && tolvm_statistics_figure_label(-1)[0] == '\0',
        "no figure, no text");
}

static void testVersion(void) { check(strcmp(tolvm_version(), "1.0.0") == 0, "this library's version"); }

int main(void) {
  testNoErrorYet();
  testErrorNames();
  testDescribeStatus();
  testVersion();
  testOptionDefaults();
  testStructSizes();
  testInitStopsAtTheCallersStruct();
  testRefusal();
  testStatisticsAndFit();
  testBinFrequency();
  testParseNumber();
  testStatisticsFigureTexts();
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
