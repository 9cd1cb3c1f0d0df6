/* tolvuxu measure: the measurements that engineers read from the tolvuxu library's routines.
 *
 * A library of its own above the core module (libtolvuxu_measure.so.1 on Linux, tolvuxu_measure.dll on
 * 64-bit Windows), which reaches the core only through its public interface. It reads captures (text
 * with headers, delimiters and columns; WAV files; raw binary frames) into samples with their rate and
 * full scale, and reduces samples to what a calibration step reads: descriptive statistics, spectral
 * peaks, the sine-wave test of IEEE Std 1241, fits with their residual figures, the transitions and
 * pulses of IEEE Std 181, and the validation record of the loaded core. The command-line tool tolvux, the C++ header tolvuxu_measure.hpp and the
 * Python package all call these functions, so one input gives one result whichever of them is used.
 *
 * Conventions, as the C libraries that outlive their callers keep them:
 *   - Every function that can fail returns a tolvm_error: TOLVM_OK (0), or one of the codes below.
 *     tolvm_error_name gives a code's name; tolvm_last_error_message the message of the last failed
 *     call on the calling thread (valid until that thread's next call of this library), and
 *     tolvm_last_error_status the core's status code when the core refused a call. No C++ exception
 *     leaves the library.
 *   - Options and results are plain structs that begin with their own size: set `size` to
 *     sizeof(the struct) before the call (the tolvm_*_init macros do, and fill in the defaults, through
 *     tolvm_*_init_size with the size of the caller's struct, so that nothing is written past it; the
 *     functions of the macros' names serve programs built against version 1.0.0, and fill the struct
 *     as that version knew it).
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
/* The index of the sample (or point) that the last failure on this thread names, a NaN or an infinity
   refused under nan_policy raise, so that a caller can name its place in the file (a line); -1 for
   every other failure, and when none has failed. */
TOLVM_API int64_t tolvm_last_error_sample(void);
/* A core status code as one text, "kStatusInvalidCount (-50008): a count argument is out of its
   range" ("status -7" for a code the core does not list), written to `text` as snprintf writes (at
   most `capacity` bytes with its terminating zero). Returns the length of the whole text. */
TOLVM_API size_t tolvm_describe_status(int32_t status, char* text, size_t capacity);

/* This library's version, "1.0.0", and the major version its file name carries. */
TOLVM_API const char* tolvm_version(void);

/* A number as the captures read it and the tool takes its options: a decimal ("-1.5", "2e-3", "+7"),
   a hexadecimal float ("0x1.8p+0"), "inf" or "nan", the whole of the `length` bytes at `text`
   (trailing characters make it no number). Decimals round to the nearest double. A text that is not
   a number, or one beyond the doubles' range or so small that it would round to zero, gives
   TOLVM_ERROR_BAD_INPUT ("\"1e\" is not a number", "... is out of the range of doubles"), and
   *value is untouched. */
TOLVM_API tolvm_error tolvm_parse_number(const char* text, size_t length, double* value);
/* ---- Samples that are NaN or infinite ------------------------------------------------------------ */

/* What a measurement does with a record that holds a NaN or an infinity, the nan_policy field of every
   measurement's options (named as scipy.stats names it):
   - TOLVM_NAN_RAISE (0, the default, and what a caller whose options end before the field gets): the
     record is refused with TOLVM_ERROR_BAD_INPUT, the message naming the first such sample by its
     index, counting from 0 ("sample 2 is nan, not a finite number (nan_policy propagate lets it
     through, omit drops such samples)"); tolvm_last_error_sample gives the index.
   - TOLVM_NAN_PROPAGATE: the samples go to the core as they are, whose results for them are its
     defined IEEE ones (a NaN mean; a histogram counts a NaN in its first bin). The sine-wave test and
     fit and the pulses, whose tone or states a NaN leaves without any value, refuse propagate
     (TOLVM_ERROR_INVALID_ARGUMENT): they take raise alone.
   - TOLVM_NAN_OMIT: such samples are dropped, the rest kept in their order, where no figure depends on
     the samples' positions: the statistics (whose DC and AC levels through the Hanning window, which
     do, are then NaN) and the fits, which drop each point whose x or y is one. A spectrum, the
     sine-wave test and fit and the pulses refuse omit (TOLVM_ERROR_INVALID_ARGUMENT). */
enum tolvm_nan_policy {
  TOLVM_NAN_RAISE = 0,
  TOLVM_NAN_PROPAGATE = 1,
  TOLVM_NAN_OMIT = 2
};

/* The index of the first sample that is a NaN or an infinity, -1 when there is none (and for a null
   array or a count below 1). */
TOLVM_API int64_t tolvm_first_non_finite(const double* samples, int64_t count);
/* The rule above for a caller that forms a figure of its own call of the core. `positional`: 1 when the
   figure depends on the samples' positions (a transform, a window, DC and AC levels), which refuses
   omit, and `measurement` then names it in the message ("realFFT"; may be null). The samples the figure
   is formed over go to `kept` (room for `count`; may be null to check only), their number to
   *kept_count (may be null). */
TOLVM_API tolvm_error tolvm_apply_nan_policy(const double* samples, int64_t count, int32_t nan_policy,
                                             int32_t positional, const char* measurement, double* kept,
                                             int64_t* kept_count);

/* ---- Captures ------------------------------------------------------------------------------------ */

/* How a capture is read. TOLVM_CAPTURE_AUTO: a regular file that starts as a RIFF, RIFX or RF64 file
   does is a WAV file, one that starts as "\x93NUMPY" an .npy array, anything else (standard input,
   pipes among them) text. An .npy array (versions 1.0 to 3.0, C order) is 1-D, or 2-D with its
   columns chosen by number; of floats f4, f8 as they are, or integers i1 to i8, u1 to u8 as their
   values, not scaled (full_scale 0); an integer that no double holds exactly is bad input. */
enum tolvm_capture_kind {
  TOLVM_CAPTURE_AUTO = 0,
  TOLVM_CAPTURE_TEXT = 1,
  TOLVM_CAPTURE_WAV = 2,
  TOLVM_CAPTURE_RAW = 3,
  TOLVM_CAPTURE_NPY = 4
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
     its line. A first line whose first field does not start as a number does (a digit, a sign, a
     point) is a header line naming the columns; a malformed number there is bad input, as on any
     line. Without columns chosen, a text of several columns is bad input: a header line of more
     than one name, or lines that all hold the same count of fields above one, split by commas,
     semicolons or tabs. Numbers split by blanks alone are one listing over lines. */
  char delimiter;           /* 0: any run of white space and commas; else ',', ';', '\t' or ' ' only */
  int64_t skip_lines;       /* lines passed over whole before the header line or the first number */
  const tolvm_column* columns; /* the columns to read, one series each; none (0): every number */
  size_t column_count;
  /* Raw binary frames of interleaved samples, integers scaled to full scale 1.0. */
  const char* raw_format;   /* "f64le", "f32le", "s16le", "s24le", "s32le" or their "...be" forms */
  int32_t channels;         /* samples a raw frame (1) */
  /* WAV and raw: the channel read, from 1 (1). */
  int32_t channel;
  /* A struct that ends at channel, the first version's, reads the fields below as 0. */
  /* WAV: 1 reads the frames a file cut short holds; 0 (the default) refuses such a file. */
  int32_t allow_truncated;
  /* Text: 1 reads "1,5" as 1.5; the delimiter must then be ';', '\t' or ' ', and the default one
     becomes any run of white space alone. 0: a field such as "1,5" under the delimiter ';' is
     refused, naming it, rather than read as two numbers. */
  int32_t decimal_comma;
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
  /* A struct that ends at name, the first version's, is written as far as it reaches. */
  int64_t header_line;      /* the header line passed over; 0 when the text has none (and binary input) */
  const char* header;       /* its names, joined by ","; "" when there is none; owned by the capture */
  int32_t truncated;        /* 1: a WAV file shorter than its header declares, read as allow_truncated asked */
  int64_t declared_count;   /* the frames a WAV file's header declares; -1 when it declares none */
  int64_t first_non_finite_line; /* the line of the first number that is a NaN or an infinity; 0 when
                                    there is none, and for binary input */
} tolvm_capture_info;

typedef struct tolvm_capture tolvm_capture;

/* Defaults: every number of a text capture, or channel 1. */
TOLVM_API void tolvm_capture_options_init_size(tolvm_capture_options* options, size_t size);
#define tolvm_capture_options_init(options) tolvm_capture_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_capture_options_init)(tolvm_capture_options* options); /* for programs built against 1.0.0 */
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
/* The kind TOLVM_CAPTURE_AUTO reads `path` as: TOLVM_CAPTURE_WAV, TOLVM_CAPTURE_NPY or
   TOLVM_CAPTURE_TEXT (for null, standard input and anything that is not a regular file). */
TOLVM_API int32_t tolvm_capture_kind_of(const char* path);

/* ---- Statistics ---------------------------------------------------------------------------------- */

/* The most histogram bins that the state levels take (statistics and pulses), 2^24 or 64 MiB of
   counts: finer than the codes of a 24-bit converter, the finest that digitizers deliver. More is
   refused with TOLVM_ERROR_INVALID_ARGUMENT before any storage is asked for. */
#define TOLVM_MOST_HISTOGRAM_BINS 16777216

typedef struct tolvm_statistics_options {
  size_t size;
  int32_t bins;             /* histogram bins for the state levels (100), at most TOLVM_MOST_HISTOGRAM_BINS */
  int32_t has_threshold;    /* 0: the duty cycle's threshold is the midpoint low + (high / 2 - low / 2) */
  double threshold;
  int32_t nan_policy;       /* a tolvm_nan_policy (raise) */
} tolvm_statistics_options;

/* The figures of tolvm_statistics_result that can be without a value, in the order of its members. */
enum tolvm_statistics_figure {
  TOLVM_STATISTICS_MEAN = 0,
  TOLVM_STATISTICS_DEVIATION = 1,
  TOLVM_STATISTICS_DC = 2,
  TOLVM_STATISTICS_AC = 3,
  TOLVM_STATISTICS_LOW = 4,
  TOLVM_STATISTICS_HIGH = 5,
  TOLVM_STATISTICS_AMPLITUDE = 6,
  TOLVM_STATISTICS_THRESHOLD = 7,
  TOLVM_STATISTICS_DUTY_CYCLE = 8,
  TOLVM_STATISTICS_SAMPLE_DEVIATION = 9,
  TOLVM_STATISTICS_MEAN_UNCERTAINTY = 10,
  TOLVM_STATISTICS_FIGURES = 11
};

typedef struct tolvm_statistics_result {
  size_t size;
  int64_t samples;          /* those the figures are formed over: under nan_policy omit, the finite ones */
  double mean;
  double deviation;         /* population standard deviation */
  double dc;                /* DC level through the Hanning window; NaN under nan_policy omit */
  double ac;                /* AC (RMS) level through the Hanning window; NaN under nan_policy omit */
  int32_t bins;
  double low;               /* state levels from the histogram */
  double high;
  double amplitude;
  double threshold;         /* the one given, or the midpoint */
  double duty_cycle;        /* the fraction of samples not below the threshold */
  /* The type A evaluation of the mean (the GUM, 4.2); NaN for one sample. */
  double sample_deviation;  /* s = deviation * sqrt(n / (n - 1)), the experimental standard deviation */
  double mean_uncertainty;  /* u = s / sqrt(n), computed as deviation / sqrt(n - 1) */
  int64_t degrees_of_freedom; /* n - 1; 0 for one sample */
  /* The figures that have no value: a record with no spread has no state levels, and then no
     midpoint for the duty cycle's threshold; one sample has no sample deviation. Each such figure is
     NaN, its bit (1u << its tolvm_statistics_figure) is set in `unavailable`, and its line of
     `unavailable_text` says why (NUL-terminated; "" for a figure that has its value). The call
     succeeds while any figure has its value. */
  uint32_t unavailable;
  char unavailable_text[TOLVM_STATISTICS_FIGURES][256];
} tolvm_statistics_result;

TOLVM_API void tolvm_statistics_options_init_size(tolvm_statistics_options* options, size_t size);
#define tolvm_statistics_options_init(options) tolvm_statistics_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_statistics_options_init)(tolvm_statistics_options* options); /* for programs built against 1.0.0 */
/* A figure's member name, as the result and JSON name it ("mean_uncertainty"), and its words in a
   table ("u(mean) = s / sqrt(n)"); "" for a value that names no figure. Static text. */
TOLVM_API const char* tolvm_statistics_figure_name(int32_t figure);
TOLVM_API const char* tolvm_statistics_figure_label(int32_t figure);
/* The statistics of the samples. A record without spread succeeds with its state levels (and, without
   a threshold, its duty cycle) marked in `unavailable`; a result struct that ends before those marks
   gets the core's refusal instead. No samples, or a bin count out of the core's range, fail the call. */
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

/* What a spectral measurement does with a count of samples that is not a power of two. */
enum tolvm_length {
  TOLVM_LENGTH_EXACT = 0,    /* refused, the refusal naming the two choices below */
  TOLVM_LENGTH_PREFIX = 1,   /* the largest power-of-two prefix, the rest left unread */
  TOLVM_LENGTH_ZERO_PAD = 2  /* the windowed samples padded with zeros to the next power of two M: the
                                spectrum interpolated into bins of rate / M, no finer resolution than
                                the samples' own (refused by the sine-wave test, whose noise per bin
                                padding makes correlated) */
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
  double full_scale_amplitude; /* with full_scale: the amplitude of a full-scale sine in the samples'
                               units, whose power X^2 / 2 is 0 dBFS; finite above 0, X^2 too (1: the
                               samples scaled to full scale 1.0, as a capture's are) */
  int32_t length;           /* a tolvm_length, for a count that is not a power of two (exact) */
  int32_t nan_policy;       /* raise or propagate: a spectrum refuses omit (raise) */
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
  int64_t samples;          /* transformed: the count, its prefix, or the padded length */
  double dc_power;
  double reference_power;   /* the power of 0 dB: 1, or re full scale X^2 / 2 (1/2 for X = 1) */
  int64_t peak_count;       /* the peaks found (every bin: n/2 + 1), of which min(capacity, peak_count) were written */
} tolvm_spectrum_result;

TOLVM_API void tolvm_spectrum_options_init_size(tolvm_spectrum_options* options, size_t size);
#define tolvm_spectrum_options_init(options) tolvm_spectrum_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_spectrum_options_init)(tolvm_spectrum_options* options); /* for programs built against 1.0.0 */
/* The one-sided power spectrum of the samples, its power at DC and its strongest peaks into `peaks`
   (room for `capacity`; may be null when capacity is 0). options may be null for the defaults. */
TOLVM_API tolvm_error tolvm_find_peaks(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                                       tolvm_spectrum_result* result, tolvm_peak* peaks, int64_t capacity);

/* The most harmonics the sine-wave test measures, 2^16 (orders 2 to 65537), far beyond the handful
   that carry a converter's distortion above its noise. More is refused with
   TOLVM_ERROR_INVALID_ARGUMENT before any storage is asked for, so that a caller may size the
   harmonics' room by the smaller of its count and this. */
#define TOLVM_MOST_HARMONICS 65536

typedef struct tolvm_sine_options {
  size_t size;
  int32_t window;           /* TOLVM_WINDOW_BLACKMAN_HARRIS_7 (default), _BLACKMAN_HARRIS, _HANNING, or _NONE
                               for coherent sampling */
  int32_t harmonics;        /* harmonics 2 to harmonics + 1 make the distortion (5), at most TOLVM_MOST_HARMONICS */
  double sample_rate;       /* NaN: no frequencies (NaN) */
  int32_t full_scale;       /* as tolvm_spectrum_options */
  double fundamental;       /* the fundamental named: its frequency when sample_rate is given, else its
                               bin or position between bins; NaN: the tone whose main lobe holds the
                               most power (NaN) */
  int32_t skip_aliased;     /* 1: harmonics above the Nyquist frequency, which alias, are left out (0) */
  int32_t records;          /* the samples split into this many equal records, a power of two long each,
                               their power spectra averaged bin by bin (1) */
  double full_scale_amplitude; /* as tolvm_spectrum_options: a sine of this amplitude is 0 dBFS (1) */
  int32_t length;           /* TOLVM_LENGTH_EXACT or _PREFIX, for records that are not a power of two
                               long: with _PREFIX the records are the largest power of two that
                               `records` of them fit in (exact) */
  int32_t nan_policy;       /* raise only: the test refuses a NaN or an infinity under every policy (raise) */
} tolvm_sine_options;

/* The warnings of a sine-wave test, bits of tolvm_sine_result's warnings; the test is measured all
   the same, and warning_text says which tones. */
enum tolvm_sine_warning {
  TOLVM_SINE_WARNING_HARMONIC_ON_FUNDAMENTAL = 1, /* a harmonic folds into the fundamental's lobe: the
                                                     periods in the record share a factor with its
                                                     length */
  TOLVM_SINE_WARNING_TWO_TONES_IN_LOBE = 2,       /* a second peak, 20 dB above the mean noise per bin,
                                                     inside the fundamental's lobe */
  TOLVM_SINE_WARNING_NO_NOISE_BINS = 4            /* the harmonics took every bin that DC and the
                                                     fundamental left: no noise is measured, so SNR,
                                                     SINAD, ENOB and their full-scale forms are NaN */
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
  double thd_db;            /* NaN when no harmonic is measured */
  double snr_db;            /* snr_db, sinad_db and enob: NaN when no bin is left for noise */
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

TOLVM_API void tolvm_sine_options_init_size(tolvm_sine_options* options, size_t size);
#define tolvm_sine_options_init(options) tolvm_sine_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_sine_options_init)(tolvm_sine_options* options); /* for programs built against 1.0.0 */
/* The sine-wave test by the spectral method of IEEE Std 1241 (see measure/spectral/sine_test.cpp for
   its definitions), the harmonics table into `harmonics` (room for `capacity`; may be null when
   capacity is 0). options may be null for the defaults. A record shorter than DC's lobe, the
   fundamental's and one bin besides need (8 samples with no window, 16 through Hanning, 32 and 64
   through the Blackman-Harris windows) is TOLVM_ERROR_BAD_INPUT, the message naming the minimum. */
TOLVM_API tolvm_error tolvm_sine_test(const double* samples, int64_t count, const tolvm_sine_options* options,
                                      tolvm_sine_result* result, tolvm_harmonic* harmonics, int64_t capacity);

/* ---- Spectra: tones, their powers corrected for the window ------------------------------------- */

/* One peak read as a tone: a sine whose lobe peaks at `bin`. Its position and power come from the
   least-squares fit of the window's exact kernel at the tone, its mirror's at N - f and DC's leakage
   to the complex bins of the main lobe, so that its power is that of the sine itself, A^2 / 2 for
   amplitude A, whatever the window and wherever between bins it lies, next to DC and N/2 too: the
   bin's power corrected for the window's coherent gain and the scalloping. A full-scale sine is
   0 dBFS at any frequency. */
typedef struct tolvm_tone {
  int64_t bin;
  double position;          /* between bins, the fitted tone's */
  double frequency;         /* NaN without a sample rate */
  double bin_power;         /* the bin's one-sided power, as tolvm_find_peaks gives it */
  double power;             /* the tone's power, A^2 / 2, corrected for the window's gain and scalloping */
  double decibels;          /* the tone's power re the result's reference power */
} tolvm_tone;

/* The strongest peaks of the one-sided power spectrum as tones, in tolvm_find_peaks' order, into
   `tones` (room for `capacity`; may be null when capacity is 0). options may be null for the
   defaults; every_bin = 1 and interpolate = 0 are refused, for a tone's power needs its position. */
TOLVM_API tolvm_error tolvm_find_tones(const double* samples, int64_t count, const tolvm_spectrum_options* options,
                                       tolvm_spectrum_result* result, tolvm_tone* tones, int64_t capacity);

/* ---- Fits and their residuals -------------------------------------------------------------------- */

typedef struct tolvm_fit_options {
  size_t size;
  int32_t order;            /* -1: the straight line y = slope x + intercept (default); K >= 0: a polynomial */
  int32_t scaled;           /* 1: a polynomial fitted in t = (2x - (max + min)) / (max - min), x mapped onto
                               [-1, 1], its coefficients converted to powers of x (0, the default: raw powers) */
  int32_t nan_policy;       /* a tolvm_nan_policy; omit drops each point whose x or y is not finite (raise) */
} tolvm_fit_options;

typedef struct tolvm_fit_result {
  size_t size;
  int64_t points;           /* those fitted: under nan_policy omit, those whose x and y are finite */
  int32_t order;            /* -1 for the line */
  double slope;             /* the line's; NaN for a polynomial */
  double intercept;         /* the line's; NaN for a polynomial, whose c0 is coefficients[0] */
  double residual_rms;      /* sqrt(sum r^2 / n), r = y - f(x) */
  double largest_residual;  /* max |r|, the first of equal ones; NaN residuals passed over */
  double largest_residual_x;
  double r_squared;         /* 1 - sum r^2 / sum (y - mean y)^2; NaN, with r_squared_unavailable, where y
                               has no variance */
  /* The type A uncertainty of the coefficients (the GUM, 4.2 and H.3), from the triangular factor R of a
     Givens QR of the design matrix: covariance s^2 (X^T X)^-1 = s^2 R^-1 R^-T. */
  int64_t degrees_of_freedom;     /* n - (order + 1); the line: n - 2; 0 for fewer points */
  double residual_standard_error; /* s = sqrt(sum r^2 / degrees_of_freedom); NaN with none */
  double slope_uncertainty;       /* the line's standard uncertainties; NaN for a polynomial */
  double intercept_uncertainty;
  double condition_number;        /* of R with unit columns (1-norm), in the basis fitted */
  int32_t scaled;                 /* 1 when fitted in the scaled basis */
  double scaled_low;              /* the x mapped onto -1 and 1; NaN when not scaled */
  double scaled_high;
  int32_t warnings;               /* TOLVM_FIT_WARNING_* bits; tolvm_fit_warning_text says them */
  /* Why R^2 has no value, NUL-terminated: y with no variance leaves nothing for the fit to explain,
     the line's and the polynomial's alike. "" where R^2 has its value. */
  char r_squared_unavailable[64];
  /* Why the residual standard error and the coefficients' uncertainties (the line's two, and the
     arrays of uncertainties and covariance) have no value, NUL-terminated: as many points as
     coefficients leave no degrees of freedom. "" where they have one. */
  char uncertainty_unavailable[96];
} tolvm_fit_result;

/* The fitted basis is ill-conditioned: the condition number of R with unit columns is above 1e8, and
   the coefficients may have lost as many digits. */
#define TOLVM_FIT_WARNING_ILL_CONDITIONED 1

/* The arrays of tolvm_fit_into, each null or of the room given; p is order + 1, and 2 for the line,
   whose coefficients here are the intercept and the slope. */
typedef struct tolvm_fit_arrays {
  size_t size;
  double* coefficients;        /* p: of powers of x, lowest first */
  double* fitted;              /* count: every point's f(x) */
  double* residuals;           /* count: every point's r = y - f(x) */
  double* uncertainties;       /* p: the coefficients' standard uncertainties */
  double* covariance;          /* p * p, row-major: the coefficients' covariance */
  double* scaled_coefficients; /* p: of powers of t, with options->scaled */
} tolvm_fit_arrays;

TOLVM_API void tolvm_fit_options_init_size(tolvm_fit_options* options, size_t size);
#define tolvm_fit_options_init(options) tolvm_fit_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_fit_options_init)(tolvm_fit_options* options); /* for programs built against 1.0.0 */
/* The least-squares line or polynomial through (x[i], y[i]) and its residuals. A polynomial's
   coefficients, lowest power first, go to `coefficients` (room for order + 1; may be null for the
   line); `fitted` and `residuals`, each null or of room for `count`, get every point's f(x) and r. */
TOLVM_API tolvm_error tolvm_fit(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                                tolvm_fit_result* result, double* coefficients, double* fitted, double* residuals);
/* The fit of tolvm_fit with every array it can fill: the coefficients' standard uncertainties and
   covariance and, for a scaled fit, its coefficients of powers of t. arrays may be null. */
TOLVM_API tolvm_error tolvm_fit_into(const double* x, const double* y, int64_t count, const tolvm_fit_options* options,
                                     tolvm_fit_result* result, const tolvm_fit_arrays* arrays);
/* What the warnings of a fit say, one sentence without a place; "" for none. Static text. */
TOLVM_API const char* tolvm_fit_warning_text(const tolvm_fit_result* result);

/* ---- Sine fit: the time-domain fit of IEEE Std 1057 and 1241 ------------------------------------ */

typedef struct tolvm_sine_fit_options {
  size_t size;
  /* The sine's frequency, for the three-parameter fit at a known frequency: in Hz when sample_rate is
     a rate, in cycles a sample when it is NaN; above 0 and below the Nyquist frequency. NaN (default):
     the four-parameter fit, which estimates the frequency, starting from the spectral peak. */
  double frequency;
  double sample_rate;       /* NaN: no frequency in Hz (NaN) */
  int32_t full_scale;       /* 1: samples scaled so that full scale is 1.0, a range of -1 .. 1 (0) */
  double full_scale_range;  /* the converter's range, peak to peak, for enob_full_scale, in place of
                               full_scale's 2; NaN: none, or full_scale's (NaN) */
  int32_t max_iterations;   /* the four-parameter fit's frequency steps at most (50) */
  double tolerance;         /* it has converged when a step moves the frequency by at most tolerance * f (1e-10) */
  int32_t nan_policy;       /* raise only: the fit refuses a NaN or an infinity under every policy (raise) */
  double full_scale_amplitude; /* with full_scale: the amplitude X of a full-scale sine in the samples'
                               units, for the range 2X; as tolvm_spectrum_options takes it (1) */
} tolvm_sine_fit_options;

typedef struct tolvm_sine_fit_result {
  size_t size;
  int64_t samples;
  int32_t four_parameter;   /* 1: the frequency was estimated; 0: it was given */
  int32_t iterations;       /* the four-parameter fit's frequency steps; 0 for the three-parameter fit */
  double frequency;         /* cycles a sample */
  double frequency_hz;      /* NaN without a sample rate */
  /* The fitted sine, y[n] = a cos(2 pi f n) + b sin(2 pi f n) + offset = amplitude cos(2 pi f n + phase)
     + offset, n counted from 0. */
  double a;
  double b;
  double offset;
  double amplitude;         /* sqrt(a^2 + b^2) */
  double phase;             /* radians, atan2(-b, a), in -pi .. pi */
  double residual_rms;      /* sqrt(sum r^2 / N), r = y - the fitted sine */
  /* Effective bits by the fit: log2(range / (residual_rms sqrt 12)), the bits of an ideal quantiser
     whose step q over that range leaves q / sqrt 12 rms. enob takes as range the fitted sine's peak
     to peak, 2 amplitude; enob_full_scale the converter's full-scale range (NaN when unknown). */
  double enob;
  double enob_full_scale;
} tolvm_sine_fit_result;

TOLVM_API void tolvm_sine_fit_options_init_size(tolvm_sine_fit_options* options, size_t size);
#define tolvm_sine_fit_options_init(options) tolvm_sine_fit_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_sine_fit_options_init)(tolvm_sine_fit_options* options); /* for programs built against 1.0.0 */
/* The least-squares sine through the samples (see measure/sine_fit/sine_fit.cpp for its definitions),
   each sample's residual y - the fitted sine into `residuals` (null, or room for `count`). options may
   be null for the defaults. Refuses fewer than 4 samples (5 for the four-parameter fit), a sample
   that is NaN or infinite, a frequency outside 0 .. Nyquist, a record with no tone, and a
   four-parameter fit that does not converge (TOLVM_ERROR_BAD_INPUT, naming its last step). */
TOLVM_API tolvm_error tolvm_sine_fit(const double* samples, int64_t count, const tolvm_sine_fit_options* options,
                                     tolvm_sine_fit_result* result, double* residuals);

/* ---- Pulses -------------------------------------------------------------------------------------- */

/* Transitions and pulses of a two-level waveform by IEEE Std 181 (see measure/pulse/pulse_transitions.cpp
   for its definitions). Instants are in samples from sample 0, and in seconds with a sample rate. */
typedef struct tolvm_pulse_options {
  size_t size;
  int32_t bins;             /* histogram bins for the state levels (100), at most TOLVM_MOST_HISTOGRAM_BINS */
  int32_t has_levels;       /* 1: the state levels are `low` and `high`, no histogram (0) */
  double low;
  double high;
  double low_reference;     /* reference levels, percent of the amplitude above the low state (10, 50, 90), */
  double mid_reference;     /* strictly rising, each above the low state's band and below the high state's */
  double high_reference;
  double state_band;        /* each state's band, percent of the amplitude either side of its level (2) */
  int64_t window;           /* samples each side of a transition, counted from its start and its end, */
                            /* that its aberrations are sought over; 0: back to the previous */
                            /* transition's edge and on to the next transition (0) */
  double sample_rate;       /* NaN: no times in seconds (NaN) */
  int32_t nan_policy;       /* raise only: the pulses refuse a NaN or an infinity under every policy (raise) */
} tolvm_pulse_options;

/* One transition from one state's band to the other's. */
typedef struct tolvm_transition {
  int32_t polarity;         /* 1 rising, -1 falling */
  int64_t start;            /* the last sample in the initial state's band */
  int64_t end;              /* the first sample in the final state's band */
  double low_instant;       /* the crossings of the low, mid and high reference levels, in samples */
  double mid_instant;
  double high_instant;
  double duration;          /* transition duration, from the earlier of the low and high instants to the later */
  double duration_seconds;  /* NaN without a sample rate */
  double slew_rate;         /* the reference levels' difference, later less earlier, over the duration: a unit a sample */
  double slew_rate_seconds; /* a unit a second; NaN without a sample rate */
  double preshoot;          /* aberrations, percent of the amplitude: before the transition, beyond its initial state */
  double overshoot;         /* after it, beyond the final state */
  double undershoot;        /* after its end, short of the final state (back towards the initial one) */
  double width;             /* the pulse it begins: the next transition's mid instant less its own; NaN for the last */
  double period;            /* the next like transition's mid instant less its own; NaN when there is none */
} tolvm_transition;

typedef struct tolvm_pulse_result {
  size_t size;
  int64_t samples;
  int32_t bins;             /* 0 with given levels */
  double low;               /* the state levels, from the histogram or given */
  double high;
  double amplitude;
  double low_reference;     /* the reference levels, in the samples' unit */
  double mid_reference;
  double high_reference;
  double band;              /* each state band's half width, in the samples' unit */
  double sample_rate;       /* NaN without one */
  int64_t transition_count; /* transitions found, of which min(capacity, transition_count) were written */
  int64_t rising_count;
  int64_t falling_count;
  /* Means over the transitions, pulses or periods they are of; NaN over none. */
  double rise_time;         /* samples */
  double rise_time_seconds;
  double fall_time;
  double fall_time_seconds;
  double rising_slew_rate;  /* a unit a sample */
  double falling_slew_rate;
  double preshoot;          /* percent of the amplitude, over every transition */
  double overshoot;
  double undershoot;
  int64_t positive_pulses;  /* a rising transition and the falling one after it */
  double positive_width;
  double positive_width_seconds;
  int64_t negative_pulses;  /* a falling transition and the rising one after it */
  double negative_width;
  double negative_width_seconds;
  int64_t periods;          /* pairs of like transitions, one apart */
  double period;
  double period_seconds;
  double frequency;         /* 1 / period: cycles a sample */
  double frequency_hz;      /* cycles a second; NaN without a sample rate */
} tolvm_pulse_result;

TOLVM_API void tolvm_pulse_options_init_size(tolvm_pulse_options* options, size_t size);
#define tolvm_pulse_options_init(options) tolvm_pulse_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_pulse_options_init)(tolvm_pulse_options* options); /* for programs built against 1.0.0 */
/* The transitions of the samples into `transitions` (room for `capacity`; may be null when capacity is
   0) and their summary. options may be null for the defaults. A series with no transition, a flat one,
   one with a NaN or infinite sample, and reference levels out of order or outside the state bands are
   refused. */
TOLVM_API tolvm_error tolvm_pulses(const double* samples, int64_t count, const tolvm_pulse_options* options,
                                   tolvm_pulse_result* result, tolvm_transition* transitions, int64_t capacity);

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

TOLVM_API void tolvm_validation_options_init_size(tolvm_validation_options* options, size_t size);
#define tolvm_validation_options_init(options) tolvm_validation_options_init_size((options), sizeof *(options))
TOLVM_API void(tolvm_validation_options_init)(tolvm_validation_options* options); /* for programs built against 1.0.0 */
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
