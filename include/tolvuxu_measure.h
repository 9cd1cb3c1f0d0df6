/* tolvuxu measure: the measurements that engineers read from the tolvuxu library's routines.
 *
 * A library of its own above the core module (libtolvuxu_measure.so.1 on Linux, tolvuxu_measure.dll on
 * 64-bit Windows), which reaches the core only through its public interface. It reads captures (text
 * with headers, delimiters and columns; WAV files; raw binary frames) into samples with their rate and
 * full scale, and reduces samples to what a calibration step reads: descriptive statistics, spectral
 * peaks, the sine-wave test of IEEE Std 1241, fits with their residual figures, and the validation
 * record of the loaded core. The command-line tool tolvux, the C++ header tolvuxu_measure.hpp and the
 * Python package all call these functions, so one input gives one result whichever of them is used.
 *
 * Conventions, as the C libraries that outlive their callers keep them:
 *   - Every function that can fail returns a tolvm_error: TOLVM_OK (0), or one of the codes below.
 *     tolvm_error_name gives a code's name; tolvm_last_error_message the message of the last failed
 *     call on the calling thread (valid until that thread's next call of this library), and
 *     tolvm_last_error_status the core's status code when the core refused a call. No C++ exception
 *     leaves the library.
 *   - Options and results are plain structs that begin with their own size: set `size` to
 *     sizeof(the struct) before the call (the tolvm_*_init functions do, and fill in the defaults).
 *     A size below that of the struct's first version is refused with TOLVM_ERROR_INVALID_ARGUMENT; a
 *     larger one, from a caller built against a later version, is read and written only as far as
 *     this version knows it.
 *   - Arrays are the caller's, with their capacity passed beside them; what holds memory of the
 *     library's (a capture, a validation record) is an opaque handle freed by its tolvm_*_free.
 *   - On failure no output is written, except where a function says otherwise.
 *   - The library keeps no state but each thread's last error: any number of threads may call it at
 *     once on separate outputs.
 *
 * Every figure is computed in double precision, each operation rounded on its own, with sums taken in
 * index order, so that it has the same bits on every build and every machine whose sine and cosine
 * agree, as the core's results do.
 */
#ifndef TOLVUXU_MEASURE_H
#define TOLVUXU_MEASURE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(TOLVUXU_MEASURE_BUILDING)
#    define TOLVM_API __declspec(dllexport)
#  else
#    define TOLVM_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define TOLVM_API __attribute__((visibility("default")))
#else
#  define TOLVM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Errors -------------------------------------------------------------------------------------- */

typedef int32_t tolvm_error;

enum tolvm_error_code {
  TOLVM_OK = 0,
  /* An argument that no call could take: a null pointer, a struct's size below its first version's,
     an option out of its range. */
  TOLVM_ERROR_INVALID_ARGUMENT = 1,
  /* The input cannot be read, or holds something other than the samples asked for (text that is not
     a number, a missing column, no samples, no tone for the sine-wave test). */
  TOLVM_ERROR_BAD_INPUT = 2,
  /* The core module stored a negative status: tolvm_last_error_status gives it. */
  TOLVM_ERROR_REFUSED = 3,
  /* Memory for the samples or the results could not be had. */
  TOLVM_ERROR_OUT_OF_MEMORY = 4,
  /* The input is of a kind this build cannot read (a WAV file without libsndfile). */
  TOLVM_ERROR_UNSUPPORTED = 5
};

/* "TOLVM_OK", "TOLVM_ERROR_BAD_INPUT", ...; "unknown error" for any other value. */
TOLVM_API const char* tolvm_error_name(tolvm_error code);
/* The last failed call's message on this thread, one line ("capture.csv:4: \"1e\" is not a number");
   "" when no call of this thread has failed. */
TOLVM_API const char* tolvm_last_error_message(void);
/* The last failed call's code on this thread (TOLVM_OK when none failed). */
TOLVM_API tolvm_error tolvm_last_error_code(void);
/* The core's status code of the last failure on this thread, when it was TOLVM_ERROR_REFUSED; 0
   otherwise. */
TOLVM_API int32_t tolvm_last_error_status(void);
/* A core status code as one text, "kStatusInvalidCount (-50008): a count argument is out of its
   range" ("status -7" for a code the core does not list), written to `text` as snprintf writes (at
   most `capacity` bytes with its terminating zero). Returns the length of the whole text. */
TOLVM_API size_t tolvm_describe_status(int32_t status, char* text, size_t capacity);

/* This library's version, "1.0.0", and the major version its file name carries. */
TOLVM_API const char* tolvm_version(void);

/* ---- Captures ------------------------------------------------------------------------------------ */

/* How a capture is read. TOLVM_CAPTURE_AUTO: a regular file that starts as a RIFF, RIFX or RF64 file
   does is a WAV file, anything else (standard input, pipes among them) text. */
enum tolvm_capture_kind {
  TOLVM_CAPTURE_AUTO = 0,
  TOLVM_CAPTURE_TEXT = 1,
  TOLVM_CAPTURE_WAV = 2,
  TOLVM_CAPTURE_RAW = 3
};

/* A column of a text capture: by its number from 1, or (number 0) by the name its header line gives. */
typedef struct tolvm_column {
  int32_t number;
  const char* name;
} tolvm_column;

typedef struct tolvm_capture_options {
  size_t size;
  int32_t kind; /* tolvm_capture_kind; TOLVM_CAPTURE_AUTO by default */
  /* Text: numbers separated by white space, commas or new lines, '#' starting a comment to the end of
     its line; a first line with a field that is not a number is a header line naming the columns. */
  char delimiter;           /* 0: any run of white space and commas; else ',', ';', '\t' or ' ' only */
  int64_t skip_lines;       /* lines passed over whole before the header line or the first number */
  const tolvm_column* columns; /* the columns to read, one series each; none (0): every number */
  size_t column_count;
  /* Raw binary frames of interleaved samples, integers scaled to full scale 1.0. */
  const char* raw_format;   /* "f64le", "f32le", "s16le", "s24le", "s32le" or their "...be" forms */
  int32_t channels;         /* samples a raw frame (1) */
  /* WAV and raw: the channel read, from 1 (1). */
  int32_t channel;
} tolvm_capture_options;

/* What a capture's series is. */
typedef struct tolvm_capture_info {
  size_t size;
  int64_t count;            /* samples */
  double sample_rate;       /* the rate the file states (a WAV file's); NaN when it states none */
  int32_t full_scale;       /* 1: samples scaled so that full scale is 1.0 (WAV, raw integers) */
  int32_t kind;             /* the tolvm_capture_kind that was read */
  int64_t last_line;        /* the line of the last number; 0 for binary input, which has no lines */
  const char* source;       /* the path, or "<stdin>" for "-"; owned by the capture */
  const char* name;         /* the column's name in the header line, "" when it has none */
} tolvm_capture_info;

typedef struct tolvm_capture tolvm_capture;

/* Defaults: every number of a text capture, or channel 1. */
TOLVM_API void tolvm_capture_options_init(tolvm_capture_options* options);
/* Reads the capture at `path` ("-": standard input) into a new handle in *capture. options may be
   null for the defaults. */
TOLVM_API tolvm_error tolvm_capture_read(const char* path, const tolvm_capture_options* options,
                                         tolvm_capture** capture);
/* How many series the capture holds: one, or one a chosen column. */
TOLVM_API size_t tolvm_capture_series_count(const tolvm_capture* capture);
/* The samples of series `series` (from 0), owned by the capture; *count gets their number. Null for a
   series it does not hold. */
TOLVM_API const double* tolvm_capture_samples(const tolvm_capture* capture, size_t series, int64_t* count);
TOLVM_API tolvm_error tolvm_capture_info_of(const tolvm_capture* capture, size_t series, tolvm_capture_info* info);
TOLVM_API void tolvm_capture_free(tolvm_capture* capture);
/* 1 when `path` is a regular file that starts as a WAV file does, 0 otherwise. */
TOLVM_API int32_t tolvm_capture_is_wav(const char* path);
/* 1 when this build reads WAV files (through libsndfile), 0 when it names them as unsupported. */
TOLVM_API int32_t tolvm_capture_reads_wav(void);

/* ---- Statistics ---------------------------------------------------------------------------------- */

typedef struct tolvm_statistics_options {
  size_t size;
  int32_t bins;             /* histogram bins for the state levels (100) */
  int32_t has_threshold;    /* 0: the duty cycle's threshold is the midpoint low + amplitude / 2 */
  double threshold;
} tolvm_statistics_options;

typedef struct tolvm_statistics_result {
  size_t size;
  int64_t samples;
  double mean;
  double deviation;         /* population standard deviation */
  double dc;                /* DC level through the Hanning window */
  double ac;                /* AC (RMS) level through the Hanning window */
  int32_t bins;
  double low;               /* state levels from the histogram */
  double high;
  double amplitude;
  double threshold;         /* the one given, or the midpoint */
  double duty_cycle;        /* the fraction of samples not below the threshold */
} tolvm_statistics_result;

TOLVM_API void tolvm_statistics_options_init(tolvm_statistics_options* options);
TOLVM_API tolvm_error tolvm_statistics(const double* samples, int64_t count, const tolvm_statistics_options* options,
                                       tolvm_statistics_result* result);

/* ---- Spectra: peaks and the sine-wave test -------------------------------------------------------- */

/* The windows of a spectral measurement, each with the half width of its main lobe (out to its
   first zeros) and the level of its highest side lobe: none (1 bin, -13 dB), Hanning (2 bins,
   -31 dB), the minimum four-term Blackman-Harris window (0.35875, 0.48829, 0.14128, 0.01168; 4 bins,
   -92 dB), and the seven-term Blackman-Harris window (7 bins, near -180 dB), the sine-wave test's. */
enum tolvm_window {
  TOLVM_WINDOW_NONE = 0,
  TOLVM_WINDOW_HANNING = 1,
  TOLVM_WINDOW_BLACKMAN_HARRIS = 2,
  TOLVM_WINDOW_BLACKMAN_HARRIS_7 = 3
};

/* The frequency of bin `bin` (or of a position between bins) of a transform of n samples, n a power
   of two, at `rate` samples a second: bin / n * rate. */
TOLVM_API double tolvm_bin_frequency(double bin, int64_t n, double rate);

typedef struct tolvm_spectrum_options {
  size_t size;
  int32_t window;           /* a tolvm_window (none) */
  int32_t peaks;            /* how many of the strongest peaks above DC (5) */
  int32_t interpolate;      /* 1: each peak at its position between bins (1) */
  int32_t every_bin;        /* 1: every bin from 0 to n/2 in place of the peaks (0) */
  double sample_rate;       /* NaN: no frequencies (NaN) */
  int32_t full_scale;       /* 1: dB re full scale, a full-scale sine being 0 dBFS; 0: re 1 unit^2 (0) */
} tolvm_spectrum_options;

/* One peak, or one bin of every_bin. */
typedef struct tolvm_peak {
  int64_t bin;
  double position;          /* between bins, or the bin itself */
  double frequency;         /* NaN without a sample rate */
  double power;             /* one-sided power */
  double decibels;          /* re the result's reference power */
} tolvm_peak;

typedef struct tolvm_spectrum_result {
  size_t size;
  int64_t samples;
  double dc_power;
  double reference_power;   /* the power of 0 dB: 1, or 1/2 re full scale */
  int64_t peak_count;       /* the peaks found (every bin: n/2 + 1), of which min(capacity, peak_count) were written */
} tolvm_spectrum_result;

TOLVM_API void tolvm_spectrum_options_init(tolvm_spectrum_options* options);
/* The one-sided power spectrum of the samples, its power at DC and its strongest peaks into `peaks`
   (room for `capacity`; may be null when capacity is 0). options may be null for the defaults. */
TOLVM_API tolvm_error tolvm_find_peaks(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                                       tolvm_spectrum_result* result, tolvm_peak* peaks, int64_t capacity);

typedef struct tolvm_sine_options {
  size_t size;
  int32_t window;           /* TOLVM_WINDOW_BLACKMAN_HARRIS_7 (default), _BLACKMAN_HARRIS, _HANNING, or _NONE
                               for coherent sampling */
  int32_t harmonics;        /* harmonics 2 to harmonics + 1 make the distortion (5) */
  double sample_rate;       /* NaN: no frequencies (NaN) */
  int32_t full_scale;       /* as tolvm_spectrum_options */
  double fundamental;       /* the fundamental named: its frequency when sample_rate is given, else its
                               bin or position between bins; NaN: the tone whose main lobe holds the
                               most power (NaN) */
  int32_t skip_aliased;     /* 1: harmonics above the Nyquist frequency, which alias, are left out (0) */
  int32_t records;          /* the samples split into this many equal records, a power of two long each,
                               their power spectra averaged bin by bin (1) */
} tolvm_sine_options;

/* The warnings of a sine-wave test, bits of tolvm_sine_result's warnings; the test is measured all
   the same, and warning_text says which tones. */
enum tolvm_sine_warning {
  TOLVM_SINE_WARNING_HARMONIC_ON_FUNDAMENTAL = 1, /* a harmonic folds into the fundamental's lobe: the
                                                     periods in the record share a factor with its
                                                     length */
  TOLVM_SINE_WARNING_TWO_TONES_IN_LOBE = 2        /* a second peak, 20 dB above the mean noise per bin,
                                                     inside the fundamental's lobe */
};

typedef struct tolvm_harmonic {
  int32_t order;
  double position;          /* bins, folded into the first Nyquist zone */
  double frequency;         /* NaN without a sample rate */
  double power;             /* one-sided power summed over its lobe */
  double dbc;               /* dB re the fundamental */
} tolvm_harmonic;

typedef struct tolvm_sine_result {
  size_t size;
  int64_t samples;          /* of each record: all of them with one record */
  int64_t lobe_bins;        /* bins each side of a tone */
  double fundamental_bin;
  double fundamental_frequency; /* NaN without a sample rate */
  double amplitude;
  double fundamental_db;    /* re the reference power */
  double reference_power;
  double thd_db;
  double snr_db;
  double sinad_db;
  double enob;
  double sfdr_db;
  int32_t harmonic_count;   /* harmonics measured, of which min(capacity, harmonic_count) were written */
  int64_t noise_bins;       /* the bins of the one-sided spectrum that no tone took */
  double noise_floor_db;    /* their mean power, in dB re the reference power; NaN when there are none */
  int32_t warnings;         /* tolvm_sine_warning bits; 0 without */
  double sinad_dbfs;        /* SINAD re a full-scale sine, with full_scale; NaN without */
  double snr_dbfs;          /* SNR re a full-scale sine, with full_scale; NaN without */
  double enob_fs;           /* (sinad_dbfs - 1.76) / 6.02, ENOB re full scale; NaN without full_scale */
  char warning_text[256];   /* the warnings in words, "; " between them, NUL-terminated; "" without */
} tolvm_sine_result;

TOLVM_API void tolvm_sine_options_init(tolvm_sine_options* options);
/* The sine-wave test by the spectral method of IEEE Std 1241 (see measure/spectral/sine_test.cpp for
   its definitions), the harmonics table into `harmonics` (room for `capacity`; may be null when
   capacity is 0). options may be null for the defaults. */
TOLVM_API tolvm_error tolvm_sine_test(const double* samples, int64_t count, const tolvm_sine_options* options,
                                      tolvm_sine_result* result, tolvm_harmonic* harmonics, int64_t capacity);

/* ---- Fits and their residuals -------------------------------------------------------------------- */

typedef struct tolvm_fit_options {
  size_t size;
  int32_t order;            /* -1: the straight line y = slope x + intercept (default); K >= 0: a polynomial */
} tolvm_fit_options;

typedef struct tolvm_fit_result {
  size_t size;
  int64_t points;
  int32_t order;            /* -1 for the line */
  double slope;             /* the line's; NaN for a polynomial */
  double intercept;         /* the line's; NaN for a polynomial, whose c0 is coefficients[0] */
  double residual_rms;      /* sqrt(sum r^2 / n), r = y - f(x) */
  double largest_residual;  /* max |r|, the first of equal ones; NaN residuals passed over */
  double largest_residual_x;
  double r_squared;         /* 1 - sum r^2 / sum (y - mean y)^2 */
} tolvm_fit_result;

TOLVM_API void tolvm_fit_options_init(tolvm_fit_options* options);
/* The least-squares line or polynomial through (x[i], y[i]) and its residuals. A polynomial's
   coefficients, lowest power first, go to `coefficients` (room for order + 1; may be null for the
   line); `fitted` and `residuals`, each null or of room for `count`, get every point's f(x) and r. */
TOLVM_API tolvm_error tolvm_fit(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                                tolvm_fit_result* result, double* coefficients, double* fitted, double* residuals);

/* ---- The validation record ----------------------------------------------------------------------- */

typedef struct tolvm_validation_options {
  size_t size;
  const char* nist_folder;  /* the certified NIST StRD sets; null: share/tolvuxu/nist beside this library's folder */
  const char* caller;       /* the record's first line, what ran it: "tolvux 18.6.0"; null: this library */
} tolvm_validation_options;

typedef struct tolvm_record tolvm_record;

/* One line of the record's identification. */
typedef struct tolvm_record_item {
  size_t size;
  const char* key;          /* "library" */
  const char* label;        /* "library" */
  const char* value;        /* "/usr/lib/libtolvuxu.so.18" */
} tolvm_record_item;

/* One check. */
typedef struct tolvm_record_check {
  size_t size;
  const char* section_key;  /* "known_answers" */
  const char* section_title;/* "Known answers" */
  const char* name;
  int32_t passed;
  const char* detail;
} tolvm_record_check;

TOLVM_API void tolvm_validation_options_init(tolvm_validation_options* options);
/* Checks the loaded core module and makes its record in *record, freed by tolvm_record_free. A check
   that fails is part of the record, not an error: tolvm_record_passed tells. A null record or an
   options->size below its first version's gives TOLVM_ERROR_INVALID_ARGUMENT; *record is untouched on
   failure. Records are made one at a time: two of its checks read the lines the core prints by taking
   over the process's standard error for a moment, so a call waits for another thread's to end. */
TOLVM_API tolvm_error tolvm_validate(const tolvm_validation_options* options, tolvm_record** record);
TOLVM_API int32_t tolvm_record_passed(const tolvm_record* record);
TOLVM_API size_t tolvm_record_item_count(const tolvm_record* record);
TOLVM_API tolvm_error tolvm_record_item_at(const tolvm_record* record, size_t index, tolvm_record_item* item);
TOLVM_API size_t tolvm_record_check_count(const tolvm_record* record);
TOLVM_API size_t tolvm_record_failure_count(const tolvm_record* record);
TOLVM_API tolvm_error tolvm_record_check_at(const tolvm_record* record, size_t index, tolvm_record_check* check);
/* The record as text for a laboratory's file, as one JSON object, and its last line ("PASSED: 282
   checks, 282 passed, 0 failed"); owned by the record. */
TOLVM_API const char* tolvm_record_text(const tolvm_record* record);
TOLVM_API const char* tolvm_record_json(const tolvm_record* record);
TOLVM_API const char* tolvm_record_summary(const tolvm_record* record);
/* A null record reads as no record: 0 from the tests and counts, "" from the texts; freeing it does
   nothing. An index beyond the record, a null record or item/check, or a struct size below its first
   version's gives TOLVM_ERROR_INVALID_ARGUMENT, and the struct is untouched. */
TOLVM_API void tolvm_record_free(tolvm_record* record);

#ifdef __cplusplus
}
#endif

#endif /* TOLVUXU_MEASURE_H */
