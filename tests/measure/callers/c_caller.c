/* A C program on the measurement library's C interface alone: reads a capture as `tolvux` does and
   prints the figures of stats, spectrum, sine or fit as one JSON object with the tool's members
   (numbers as %a, "nan" and "inf" as strings), so that its bits can be held to the tool's.

   measure_c_caller COMMAND FILE [--column N|NAME] [--columns X,Y] [--format F] [--channel N] [--bins N]
                    [--peaks K] [--hanning] [--all] [--no-interpolate] [--bin-power] [--rate HZ] [--window W]
                    [--harmonics H] [--method spectral|fit] [--frequency HZ] [--order K] [--residuals] [--scaled]
                    [--full-scale X] */
#include <inttypes.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tolvuxu_measure.h"

/* Turns one command line into one measurement and prints it as JSON. Parsing fills a single
   options struct, in which an absent option stays null or 0. The chosen command then reads the
   capture, overlays the given options on the library's initialised defaults, calls the library,
   and starts printing once that call has succeeded. The printing helpers share static state,
   namely whether a comma is due and which figures had no value, so calls must run from begin
   through the figures and an optional table to end. Errors leave through exit, with the message on
   stderr. */
typedef struct arguments {
  const char* command;
  const char* path;
  const char* column;
  const char* columns;
  const char* format;
  const char* channel;
  const char* bins;
  const char* peaks;
  const char* rate;
  const char* window;
  const char* harmonics;
  const char* order;
  const char* method;
  const char* frequency;
  const char* full_scale;
  int hanning;
  int all;
  int no_interpolate;
  int bin_power;
  int residuals;
  int scaled;
} arguments;

/* Keeps refusals apart from misuse for whoever runs the program: 3 for a refused measurement, 2
   for a bad argument (the code usage also exits with), and 1 for any other failure. */
static int exit_status(tolvm_error code) {
  if (code == TOLVM_ERROR_REFUSED) return 3;
  if (code == TOLVM_ERROR_INVALID_ARGUMENT) return 2;
  return 1;
}

/* Ends the process on failure, so callers carry on without testing a result. The commands make
   their checked calls before begin, so a failed call leaves stdout empty rather than holding half
   an object. */
static void check(tolvm_error code) {
  if (code == TOLVM_OK) return;
  fprintf(stderr, "measure_c_caller: %s\n", tolvm_last_error_message());
  exit(exit_status(code));
}

/* Does not return. Callers rely on that: parse goes on to read the next argument, and window_of
   falls through to its last window, on the strength of it. */
static void usage(const char* why) {
  fprintf(stderr, "measure_c_caller: %s\nusage: measure_c_caller stats|spectrum|sine|fit FILE [options]\n", why);
  exit(2);
}

/* Zeroed memory that the caller frees. A count of 0 is raised to 1 because calloc may return null
   for an empty request, which would be mistaken for exhausted memory; it also keeps expressions
   such as &harmonics[0] pointing at a real element. */
static void* room(size_t count, size_t size) {
  void* memory = calloc(count == 0 ? 1 : count, size);
  if (memory == NULL) usage("out of memory");
  return memory;
}

/* Matches each argument against two tables that map an option's name to the offset of its field,
   so a new option needs a field and a table row but no new branch. The stored strings point into
   argv and are not copied. When an option is repeated, its last value stands. */
static arguments parse(int argc, char** argv) {
  struct option {
    const char* name;
    size_t offset;
  };
  /* Options that take the next argument as their value. Each offset must name a const char* field,
     because the store below writes through that type. */
  static const struct option valued[] = {
      {"--column", offsetof(arguments, column)},   {"--columns", offsetof(arguments, columns)},
      {"--format", offsetof(arguments, format)},   {"--channel", offsetof(arguments, channel)},
      {"--bins", offsetof(arguments, bins)},       {"--peaks", offsetof(arguments, peaks)},
      {"--rate", offsetof(arguments, rate)},       {"--window", offsetof(arguments, window)},
      {"--harmonics", offsetof(arguments, harmonics)}, {"--order", offsetof(arguments, order)},
      {"--method", offsetof(arguments, method)},   {"--frequency", offsetof(arguments, frequency)},
      {"--full-scale", offsetof(arguments, full_scale)},
  };
  /* Options that stand alone. Each offset must name an int field, which is set to 1. */
  static const struct option flags[] = {
      {"--hanning", offsetof(arguments, hanning)},
      {"--all", offsetof(arguments, all)},
      {"--no-interpolate", offsetof(arguments, no_interpolate)},
      {"--bin-power", offsetof(arguments, bin_power)},
      {"--residuals", offsetof(arguments, residuals)},
      {"--scaled", offsetof(arguments, scaled)},
  };
  arguments given;
  int i;
  /* Clearing the struct is what makes an option that was not given read as null or 0; the commands
     test for exactly that. */
  memset(&given, 0, sizeof given);
  for (i = 1; i < argc; ++i) {
    size_t k;
    int known = 0;
    /* The test of known ends the search at a match. It matters because a match has already moved i
       on to the value, which must not be compared with the remaining names. */
    for (k = 0; k < sizeof valued / sizeof valued[0] && !known; ++k) {
      if (strcmp(argv[i], valued[k].name) != 0) continue;
      /* The value must exist before it is taken: with `stats f --bins`, argc is 4 and i is 3, so i
         + 1 equals argc and the option is refused. */
      if (i + 1 == argc) usage("an option without its value");
      *(const char**)((char*)&given + valued[k].offset) = argv[++i];
      known = 1;
    }
    /* Skipped when a valued option matched, so a value that looks like a flag stays a value:
       `--column --all` asks for a column called "--all" and does not set all. */
    for (k = 0; k < sizeof flags / sizeof flags[0] && !known; ++k) {
      if (strcmp(argv[i], flags[k].name) != 0) continue;
      *(int*)((char*)&given + flags[k].offset) = 1;
      known = 1;
    }
    if (known) continue;
    /* Two leading dashes mark an option, so a misspelt one is reported here and not taken for a
       file. An argument with a single dash still counts as positional. */
    if (strncmp(argv[i], "--", 2) == 0) usage("an option it does not know");
    /* The first positional argument is the command and the second the path. The command's spelling
       is checked later, in main. */
    if (given.command == NULL) {
      given.command = argv[i];
    } else if (given.path == NULL) {
      given.path = argv[i];
    } else {
      usage("more than COMMAND FILE");
    }
  }
  /* One test covers both omissions, since path is filled only after command. */
  if (given.path == NULL) usage("no COMMAND FILE");
  return given;
}

/* A column as the tool names it: a whole number from 1, anything else the header line's name. */
static tolvm_column column_named(const char* text) {
  tolvm_column column;
  /* Counts the leading digits; the text is a number only if they reach its end. "12" gives 2
     digits and then the terminator, so number is 12. "2nd" stops at 'n', so number is 0 and the
     whole text becomes the name. */
  size_t digits = strspn(text, "0123456789");
  column.number = digits > 0 && text[digits] == '\0' ? (int32_t)strtol(text, NULL, 10) : 0;
  /* A result of 0 also selects the name, so "0" and an empty text are looked up as names. The name
     points at the caller's text, which must outlive the column. */
  column.name = column.number == 0 ? text : NULL;
  return column;
}

/* ---- JSON as the tool's --json --exact writes it ---- */

static int first_member = 1;

static void json_string(const char* text) {
  putchar('"');
  for (; *text != '\0'; ++text) {
    /* Without the unsigned type, a byte such as 0xC3 would be negative where char is signed, and
       would be escaped as a control character. */
    const unsigned char c = (unsigned char)*text;
    if (c == '"' || c == '\\') {
      printf("\\%c", c);
    } else if (c < 0x20) {
      printf("\\u%04x", (unsigned)c);
    } else {
      putchar(c);
    }
  }
  putchar('"');
}

/* Hexadecimal floating point carries every bit of a double, where a short decimal would round. It
   is quoted because JSON has no such number syntax; the two non-finite kinds have no JSON number
   either and are written as words. */
static void json_number(double value) {
  if (isnan(value)) {
    printf("\"nan\"");
  } else if (isinf(value)) {
    printf(value < 0 ? "\"-inf\"" : "\"inf\"");
  } else {
    printf("\"%a\"", value);
  }
}

/* Writes the separator before a member instead of after it, so no caller needs to know which
   member comes last. Expects the value to be printed next. */
static void key(const char* name) {
  printf(first_member ? "\n  " : ",\n  ");
  first_member = 0;
  json_string(name);
  printf(": ");
}

/* The object's head, as the tool's: the command, the source, and the header line passed over. */
static void begin(const char* command, const tolvm_capture_info* info) {
  /* Resets the comma state for each object; fit prints a second object with --residuals, whose
     first member would otherwise start with a comma. */
  first_member = 1;
  putchar('{');
  key("command");
  json_string(command);
  key("source");
  json_string(info->source);
  /* A line of 0 means that no header was passed over, and both members are then left out. */
  if (info->header_line != 0) {
    key("header_line");
    printf("%" PRId64, info->header_line);
    key("header");
    json_string(info->header);
  }
}

/* The figures without a value, printed as null and then named with their reasons in "unavailable",
   after the figures and before a table. */
static const char* unavailable_names[16];
/* Reasons are kept as pointers, in step with the names. They point into the command's result
   struct, so the list must be flushed while that struct is still alive; table and end both do so. */
static const char* unavailable_reasons[16];
static int unavailable_count = 0;

/* Runs from both table and end. The count returns to 0 here, so an object with a table prints the
   list once, and an object with no missing figure has no "unavailable" member. */
static void flush_unavailable(void) {
  int i;
  if (unavailable_count == 0) return;
  key("unavailable");
  putchar('{');
  for (i = 0; i < unavailable_count; ++i) {
    /* Separators are written by hand because these members sit one level deeper, and key would
       apply the outer object's indentation and comma state. */
    printf(i == 0 ? "\n    " : ",\n    ");
    json_string(unavailable_names[i]);
    printf(": ");
    json_string(unavailable_reasons[i]);
  }
  printf("\n  }");
  unavailable_count = 0;
}

/* Flushes for objects without a table, where nothing else has done so. The newline is left to
   main, because fit may still have a comma or bracket to add. */
static void end(void) {
  flush_unavailable();
  printf("\n}");
}

/* For figures that carry no reason: a NaN here is printed as the string "nan", not as null. */
static void number(const char* name, double value) {
  key(name);
  json_number(value);
}

/* A figure that may have no value: `reason` is "" when it has one. */
static void figure(const char* name, double value, const char* reason) {
  if (reason[0] == '\0') {
    number(name, value);
    return;
  }
  /* The value is ignored once there is a reason. The member still appears in its usual place as
     null, so the object's members do not shift with the data. */
  key(name);
  printf("null");
  unavailable_names[unavailable_count] = name;
  unavailable_reasons[unavailable_count] = reason;
  ++unavailable_count;
}

static void integer(const char* name, int64_t value) {
  key(name);
  printf("%" PRId64, value);
}

/* A table's column: `count` cells `stride` bytes apart, each a double, an int64_t or an int32_t, or
   null for cells without a value. */
typedef enum cell_kind { CELL_DOUBLE, CELL_INT64, CELL_INT32, CELL_NULL } cell_kind;

/* Prints one member of a table by stepping through memory, which lets the same code read a plain
   array (stride of one element) or one field across an array of structs (stride of the struct). It
   writes its own separators and leaves the comma state of key alone. A count of 0 prints an empty
   list. */
static void column(const char* name, const void* first, size_t stride, int64_t count, cell_kind kind, int last) {
  int64_t i;
  printf("    ");
  json_string(name);
  printf(": [");
  for (i = 0; i < count; ++i) {
    /* The step is in bytes, hence the char pointer: cell 2 of the peaks' power lies 2 *
       sizeof(tolvm_peak) bytes after the first one's. */
    const char* cell = (const char*)first + (size_t)i * stride;
    if (i != 0) printf(", ");
    /* The kind is tested before any read, so the cells' memory is not looked at for a column
       without values. */
    if (kind == CELL_NULL) {
      printf("null");
    } else if (kind == CELL_DOUBLE) {
      json_number(*(const double*)cell);
    } else if (kind == CELL_INT64) {
      printf("%" PRId64, *(const int64_t*)cell);
    } else {
      printf("%" PRId32, *(const int32_t*)cell);
    }
  }
  /* The last column also closes the object that table opened, so exactly one column of each table
     must pass a true last, even where optional columns follow or drop out. */
  printf(last ? "]\n  }" : "],\n");
}

/* Flushing comes before the table's own key, or the list would land inside the table. The brace
   opened here is closed by the last column. */
static void table(const char* name) {
  flush_unavailable();
  key(name);
  printf("{\n");
}

/* ---- The commands ---- */

typedef struct series {
  /* Borrowed from the capture. Each command therefore frees the capture at its very end, after the
     last use of the series. */
  const double* samples;
  int64_t count;
  tolvm_capture_info info;
} series;

/* The capture at FILE, read as the tool reads it: raw frames with --format, else a WAV file by its
   first bytes or text, of the columns named (none: every number). */
static tolvm_capture* read_capture(const arguments* given, const char* const* names, size_t count) {
  tolvm_capture_options options;
  tolvm_column columns[2];
  tolvm_capture* capture = NULL;
  size_t i;
  /* Defaults first, then the options given, so whatever the command line leaves out keeps the
     library's choice. */
  tolvm_capture_options_init(&options);
  if (given->format != NULL) {
    options.kind = TOLVM_CAPTURE_RAW;
    options.raw_format = given->format;
  }
  if (given->channel != NULL) options.channel = (int32_t)strtol(given->channel, NULL, 10);
  /* The array has two places, which is enough for the callers: read_one passes 0 or 1 names and
     fit passes 2. */
  for (i = 0; i < count; ++i) columns[i] = column_named(names[i]);
  options.columns = count == 0 ? NULL : columns;
  options.column_count = count;
  /* The options point at the local columns array, which has to last just for this call. The
     capture returned belongs to the caller. */
  check(tolvm_capture_read(given->path, &options, &capture));
  return capture;
}

static series series_of(const tolvm_capture* capture, size_t index) {
  series one;
  one.samples = tolvm_capture_samples(capture, index, &one.count);
  /* The struct's size is set before the library is asked to fill it, as is done for every result
     struct here. */
  one.info.size = sizeof one.info;
  check(tolvm_capture_info_of(capture, index, &one.info));
  return one;
}

/* The one series of stats, spectrum and sine: --column's, or every number. */
static tolvm_capture* read_one(const arguments* given, series* read) {
  /* The address of the option field serves as an array of one name. Without --column the count is
     0, so the null in it is not read. */
  tolvm_capture* capture = read_capture(given, &given->column, given->column == NULL ? 0 : 1);
  *read = series_of(capture, 0);
  return capture;
}

/* The rate given, or the one the capture states (NaN when it states none). */
static double rate_of(const arguments* given, const series* read) {
  /* A NaN rate travels on into the options, and the commands test for it to leave out the rate and
     the frequencies. */
  return given->rate != NULL ? strtod(given->rate, NULL) : read->info.sample_rate;
}

/* --full-scale X: a sine of amplitude X is full scale; else the capture's own full scale, 1.0. */
static int32_t full_scale_of(const arguments* given, const series* read, double* amplitude) {
  *amplitude = 1.0;
  /* The amplitude has already been set to 1.0, so callers may pass the address of an options field
     and find it filled whichever way this returns. */
  if (given->full_scale == NULL) return read->info.full_scale;
  *amplitude = strtod(given->full_scale, NULL);
  return 1;
}

static void stats(const arguments* given) {
  series read;
  tolvm_capture* capture = read_one(given, &read);
  tolvm_statistics_options options;
  tolvm_statistics_result result;
  tolvm_statistics_options_init(&options);
  /* Left at the library's default when --bins is absent; the number in use is printed from the
     result, not from the option. */
  if (given->bins != NULL) options.bins = (int32_t)strtol(given->bins, NULL, 10);
  result.size = sizeof result;
  check(tolvm_statistics(read.samples, read.count, &options, &result));
  /* Printing starts here, after the checked call. The counts below have no reason text and use
     integer; the measured values go through figure, which turns a missing one into null. */
  begin("stats", &read.info);
  integer("samples", result.samples);
  figure("mean", result.mean, result.unavailable_text[TOLVM_STATISTICS_MEAN]);
  figure("deviation", result.deviation, result.unavailable_text[TOLVM_STATISTICS_DEVIATION]);
  figure("dc", result.dc, result.unavailable_text[TOLVM_STATISTICS_DC]);
  figure("ac", result.ac, result.unavailable_text[TOLVM_STATISTICS_AC]);
  integer("bins", result.bins);
  figure("low", result.low, result.unavailable_text[TOLVM_STATISTICS_LOW]);
  figure("high", result.high, result.unavailable_text[TOLVM_STATISTICS_HIGH]);
  figure("amplitude", result.amplitude, result.unavailable_text[TOLVM_STATISTICS_AMPLITUDE]);
  figure("threshold", result.threshold, result.unavailable_text[TOLVM_STATISTICS_THRESHOLD]);
  figure("duty_cycle", result.duty_cycle, result.unavailable_text[TOLVM_STATISTICS_DUTY_CYCLE]);
  figure("sample_deviation", result.sample_deviation, result.unavailable_text[TOLVM_STATISTICS_SAMPLE_DEVIATION]);
  figure("mean_uncertainty", result.mean_uncertainty, result.unavailable_text[TOLVM_STATISTICS_MEAN_UNCERTAINTY]);
  integer("degrees_of_freedom", result.degrees_of_freedom);
  end();
  tolvm_capture_free(capture);
}

/* The window --window names (--hanning for the Hanning window), else `otherwise`. */
static int32_t window_of(const arguments* given, int32_t otherwise) {
  /* --hanning wins over --window, whose text is then not examined. */
  if (given->hanning) return TOLVM_WINDOW_HANNING;
  /* The default differs by command: spectrum passes no window, while sine passes the one its
     options were initialised with. */
  if (given->window == NULL) return otherwise;
  if (strcmp(given->window, "hanning") == 0) return TOLVM_WINDOW_HANNING;
  if (strcmp(given->window, "none") == 0) return TOLVM_WINDOW_NONE;
  /* The name without a number is an alias of the four-term window. */
  if (strcmp(given->window, "blackman-harris-4") == 0 || strcmp(given->window, "blackman-harris") == 0) {
    return TOLVM_WINDOW_BLACKMAN_HARRIS;
  }
  if (strcmp(given->window, "blackman-harris-7") != 0) usage("--window takes blackman-harris-7, blackman-harris-4, hanning or none");
  return TOLVM_WINDOW_BLACKMAN_HARRIS_7;
}

static void spectrum(const arguments* given) {
  series read;
  tolvm_capture* capture = read_one(given, &read);
  tolvm_spectrum_options options;
  tolvm_spectrum_result result;
  /* A real signal of n samples has n / 2 + 1 distinct bins, from 0 up: 8 samples give 5. That
     bounds the rows even with --all, and it is at least 1, so the first element exists. */
  const int64_t capacity = read.count / 2 + 1;
  /* Without a position between bins, or with every bin, the powers are the bins'. */
  const int bins = given->bin_power || given->all || given->no_interpolate;
  /* One of the two arrays is allocated, depending on bins. The other stays null, which free
     accepts. */
  tolvm_peak* peaks = NULL;
  tolvm_tone* tones = NULL;
  int64_t found;
  tolvm_spectrum_options_init(&options);
  /* The options must be complete before the branch below, since both library calls take the same
     struct. */
  options.window = window_of(given, TOLVM_WINDOW_NONE);
  if (given->peaks != NULL) options.peaks = (int32_t)strtol(given->peaks, NULL, 10);
  options.interpolate = !given->no_interpolate;
  options.every_bin = given->all;
  options.sample_rate = rate_of(given, &read);
  options.full_scale = full_scale_of(given, &read, &options.full_scale_amplitude);
  result.size = sizeof result;
  if (bins) {
    peaks = (tolvm_peak*)room((size_t)capacity, sizeof *peaks);
    check(tolvm_find_peaks(read.samples, read.count, &options, &result, peaks, capacity));
  } else {
    tones = (tolvm_tone*)room((size_t)capacity, sizeof *tones);
    check(tolvm_find_tones(read.samples, read.count, &options, &result, tones, capacity));
  }
  /* The count reported may exceed the rows there was room for, so the smaller of the two limits
     what is read back from the array. */
  found = result.peak_count < capacity ? result.peak_count : capacity;
  begin("spectrum", &read.info);
  integer("samples", result.samples);
  /* Without a rate, a bin cannot be turned into hertz, so this member and the frequency column are
     both left out. */
  if (!isnan(options.sample_rate)) number("rate", options.sample_rate);
  number("dc_power", result.dc_power);
  /* Printed for a full scale given on the command line, not for one that the capture states
     itself. */
  if (given->full_scale != NULL) number("full_scale", options.full_scale_amplitude);
  table(given->all ? "bins" : "peaks");
  if (bins) {
    column("bin", &peaks[0].bin, sizeof *peaks, found, CELL_INT64, 0);
    /* With --bin-power alone, interpolation stays on and the position is shown; --all and
       --no-interpolate each remove it. */
    if (!given->all && options.interpolate) column("position", &peaks[0].position, sizeof *peaks, found, CELL_DOUBLE, 0);
    if (!isnan(options.sample_rate)) column("frequency", &peaks[0].frequency, sizeof *peaks, found, CELL_DOUBLE, 0);
    column("power", &peaks[0].power, sizeof *peaks, found, CELL_DOUBLE, 0);
    /* Passed as last, which is possible because this column is unconditional and the optional ones
       all come before it. */
    column("db", &peaks[0].decibels, sizeof *peaks, found, CELL_DOUBLE, 1);
  } else {
    column("bin", &tones[0].bin, sizeof *tones, found, CELL_INT64, 0);
    column("position", &tones[0].position, sizeof *tones, found, CELL_DOUBLE, 0);
    if (!isnan(options.sample_rate)) column("frequency", &tones[0].frequency, sizeof *tones, found, CELL_DOUBLE, 0);
    column("bin_power", &tones[0].bin_power, sizeof *tones, found, CELL_DOUBLE, 0);
    column("power", &tones[0].power, sizeof *tones, found, CELL_DOUBLE, 0);
    column("db", &tones[0].decibels, sizeof *tones, found, CELL_DOUBLE, 1);
  }
  end();
  free(peaks);
  free(tones);
  tolvm_capture_free(capture);
}

/* sine --method fit: the time-domain sine fit. */
static void sine_fit(const arguments* given) {
  series read;
  tolvm_capture* capture = read_one(given, &read);
  tolvm_sine_fit_options options;
  tolvm_sine_fit_result result;
  tolvm_sine_fit_options_init(&options);
  /* Left at its initial value unless given, like the other options. */
  if (given->frequency != NULL) options.frequency = strtod(given->frequency, NULL);
  options.sample_rate = rate_of(given, &read);
  {
    double amplitude;
    options.full_scale = full_scale_of(given, &read, &amplitude);
    /* Unlike the spectral commands, this stores the amplitude just when it was given. Otherwise
       the field keeps what the initialiser put there, and the 1.0 from full_scale_of is dropped. */
    if (given->full_scale != NULL) options.full_scale_amplitude = amplitude;
  }
  result.size = sizeof result;
  check(tolvm_sine_fit(read.samples, read.count, &options, &result, NULL));
  begin("sine", &read.info);
  integer("samples", result.samples);
  if (!isnan(options.sample_rate)) number("rate", options.sample_rate);
  number("frequency_cycles_per_sample", result.frequency);
  if (!isnan(options.sample_rate)) number("frequency_hz", result.frequency_hz);
  integer("iterations", result.iterations);
  number("amplitude", result.amplitude);
  number("offset", result.offset);
  number("phase_radians", result.phase);
  number("cosine_term", result.a);
  number("sine_term", result.b);
  number("residual_rms", result.residual_rms);
  number("enob_re_amplitude", result.enob);
  /* Depends on a full scale from either source, the option or the capture, whereas the member
     above needs none. */
  if (options.full_scale) number("enob_re_full_scale", result.enob_full_scale);
  end();
  tolvm_capture_free(capture);
}

static void sine(const arguments* given) {
  series read;
  tolvm_capture* capture = read_one(given, &read);
  tolvm_sine_options options;
  tolvm_sine_result result;
  tolvm_harmonic* harmonics;
  int64_t found;
  tolvm_sine_options_init(&options);
  /* Passing the initialised window as the fallback keeps the library's default when neither
     --window nor --hanning is given. */
  options.window = window_of(given, options.window);
  if (given->harmonics != NULL) options.harmonics = (int32_t)strtol(given->harmonics, NULL, 10);
  options.sample_rate = rate_of(given, &read);
  options.full_scale = full_scale_of(given, &read, &options.full_scale_amplitude);
  result.size = sizeof result;
  /* A negative number would become an enormous size_t, so it is taken as 0 for the allocation,
     which room then raises to one element. The library still receives the number as given and
     judges it. */
  harmonics = (tolvm_harmonic*)room((size_t)(options.harmonics < 0 ? 0 : options.harmonics), sizeof *harmonics);
  check(tolvm_sine_test(read.samples, read.count, &options, &result, harmonics, options.harmonics));
  /* As with the peaks, the rows printed are limited to those the array was given room for. */
  found = result.harmonic_count < options.harmonics ? result.harmonic_count : options.harmonics;
  begin("sine", &read.info);
  integer("samples", result.samples);
  integer("lobe_bins", result.lobe_bins);
  if (!isnan(options.sample_rate)) number("rate", options.sample_rate);
  number("fundamental_bin", result.fundamental_bin);
  if (!isnan(options.sample_rate)) number("fundamental_frequency", result.fundamental_frequency);
  number("amplitude", result.amplitude);
  number("fundamental_db", result.fundamental_db);
  if (given->full_scale != NULL) number("full_scale", options.full_scale_amplitude);
  number("thd_db", result.thd_db);
  number("snr_db", result.snr_db);
  number("sinad_db", result.sinad_db);
  number("enob", result.enob);
  number("sfdr_db", result.sfdr_db);
  /* These three are relative to full scale and appear when the option or the capture supplies one. */
  if (options.full_scale) {
    number("sinad_dbfs", result.sinad_dbfs);
    number("snr_dbfs", result.snr_dbfs);
    number("enob_fs", result.enob_fs);
  }
  integer("noise_bins", result.noise_bins);
  number("noise_floor_db", result.noise_floor_db);
  table("harmonics");
  column("order", &harmonics[0].order, sizeof *harmonics, found, CELL_INT32, 0);
  column("position", &harmonics[0].position, sizeof *harmonics, found, CELL_DOUBLE, 0);
  if (!isnan(options.sample_rate)) column("frequency", &harmonics[0].frequency, sizeof *harmonics, found, CELL_DOUBLE, 0);
  column("power", &harmonics[0].power, sizeof *harmonics, found, CELL_DOUBLE, 0);
  column("dbc", &harmonics[0].dbc, sizeof *harmonics, found, CELL_DOUBLE, 1);
  end();
  free(harmonics);
  tolvm_capture_free(capture);
}

/* The points from two columns of one file, --columns X,Y (the first two by default). */
static void fit(const arguments* given) {
  /* The defaults are text so that they take the same path as names from the command line;
     column_named turns them into columns 1 and 2. */
  char names[2][256] = {"1", "2"};
  series x, y;
  tolvm_capture* capture;
  tolvm_fit_options options;
  tolvm_fit_result result;
  double* coefficients;
  double* fitted;
  double* residuals;
  double* uncertainties;
  double* scaled_coefficients;
  tolvm_fit_arrays arrays;
  int64_t terms;
  if (given->columns != NULL) {
    const char* comma = strchr(given->columns, ',');
    /* Length of the first name. For "time,volts" the comma is at index 4, so 4 characters are
       copied and "volts" is the rest. The split is at the first comma: "a,b,c" gives "a" and
       "b,c". */
    size_t length = comma == NULL ? 0 : (size_t)(comma - given->columns);
    /* Both lengths must be below 256, which leaves room for each terminator; the copies below
       depend on this test having passed. */
    if (comma == NULL || length >= sizeof names[0] || strlen(comma + 1) >= sizeof names[1]) usage("--columns takes X,Y");
    memcpy(names[0], given->columns, length);
    /* memcpy brings no terminator, and the buffer still holds the default text beyond what was
       copied. */
    names[0][length] = '\0';
    strcpy(names[1], comma + 1);
  }
  {
    const char* const both[2] = {names[0], names[1]};
    /* The pointers reach the buffers declared at the top of the function, which outlast this call. */
    capture = read_capture(given, both, 2);
  }
  x = series_of(capture, 0);
  y = series_of(capture, 1);
  tolvm_fit_options_init(&options);
  if (given->order != NULL) options.order = (int32_t)strtol(given->order, NULL, 10);
  options.scaled = given->scaled;
  /* No more coefficients than points: a larger order is refused before any is written. The line has
     two, its intercept and slope. */
  terms = options.order < 0 ? 2 : (int64_t)options.order + 1;
  /* An order of 3 needs 4 coefficients, but with 3 points the count is cut to 3. Besides matching
     what can be written, this keeps a huge --order from asking for a huge allocation ahead of the
     refusal. */
  if (options.order >= 0 && terms > y.count) terms = y.count;
  /* The three coefficient arrays share one size, and the two per-point arrays have one element for
     each y value. */
  coefficients = (double*)room((size_t)(terms < 1 ? 1 : terms), sizeof(double));
  uncertainties = (double*)room((size_t)(terms < 1 ? 1 : terms), sizeof(double));
  scaled_coefficients = (double*)room((size_t)(terms < 1 ? 1 : terms), sizeof(double));
  fitted = (double*)room((size_t)y.count, sizeof(double));
  residuals = (double*)room((size_t)y.count, sizeof(double));
  /* Members not assigned below stay zero, then the struct's size is stated before the call. */
  memset(&arrays, 0, sizeof arrays);
  arrays.size = sizeof arrays;
  arrays.coefficients = coefficients;
  arrays.fitted = fitted;
  arrays.residuals = residuals;
  arrays.uncertainties = uncertainties;
  arrays.scaled_coefficients = scaled_coefficients;
  result.size = sizeof result;
  check(tolvm_fit_into(x.samples, y.samples, y.count, &options, &result, &arrays));
  /* With --residuals the output is a JSON array of two objects, the fit and then its residuals.
     The bracket waits until the fit has succeeded. */
  if (given->residuals) printf("[\n");
  begin("fit", &x.info);
  integer("points", result.points);
  /* A negative order means the straight line, which prints slope and intercept as figures; a
     polynomial prints its order here and its coefficients in a table further down. */
  if (result.order < 0) {
    number("slope", result.slope);
    number("intercept", result.intercept);
  } else {
    integer("order", result.order);
  }
  if (result.scaled) {
    number("scaled_low", result.scaled_low);
    number("scaled_high", result.scaled_high);
  }
  number("residual_rms", result.residual_rms);
  number("largest_residual", result.largest_residual);
  number("largest_residual_x", result.largest_residual_x);
  figure("r_squared", result.r_squared, result.r_squared_unavailable);
  /* The standard error and the uncertainties share one reason, so they are missing together. */
  figure("residual_standard_error", result.residual_standard_error, result.uncertainty_unavailable);
  integer("degrees_of_freedom", result.degrees_of_freedom);
  if (result.order < 0) {
    figure("slope_uncertainty", result.slope_uncertainty, result.uncertainty_unavailable);
    figure("intercept_uncertainty", result.intercept_uncertainty, result.uncertainty_unavailable);
  }
  number("condition_number", result.condition_number);
  if (result.order >= 0) {
    int64_t k;
    /* column prints cells from memory, so the exponents are written out as an array: order 2 gives
       0, 1, 2, one for each coefficient. */
    int64_t* powers = (int64_t*)room((size_t)result.order + 1, sizeof(int64_t));
    for (k = 0; k <= result.order; ++k) powers[k] = k;
    /* The reason is listed by hand because the nulls stand in a table column, which figure does
       not print. It has to be added before table, which flushes the list. */
    if (result.uncertainty_unavailable[0] != '\0') {
      unavailable_names[unavailable_count] = "uncertainty";
      unavailable_reasons[unavailable_count] = result.uncertainty_unavailable;
      ++unavailable_count;
    }
    table("coefficients");
    column("power", powers, sizeof *powers, (int64_t)result.order + 1, CELL_INT64, 0);
    column("coefficient", coefficients, sizeof *coefficients, (int64_t)result.order + 1, CELL_DOUBLE, 0);
    /* Closes the table unless the scaled coefficients follow. Without uncertainties its cells are
       null, so the columns keep equal lengths. */
    column("uncertainty", uncertainties, sizeof *uncertainties, (int64_t)result.order + 1,
           result.uncertainty_unavailable[0] != '\0' ? CELL_NULL : CELL_DOUBLE, !result.scaled);
    if (result.scaled) {
      column("scaled_coefficient", scaled_coefficients, sizeof *scaled_coefficients, (int64_t)result.order + 1,
             CELL_DOUBLE, 1);
    }
    free(powers);
  }
  end();
  if (given->residuals) {
    /* Separates the two array elements; begin then restarts the comma state for the second object. */
    printf(",\n");
    begin("fit", &x.info);
    table("residuals");
    column("x", x.samples, sizeof(double), x.count, CELL_DOUBLE, 0);
    column("y", y.samples, sizeof(double), y.count, CELL_DOUBLE, 0);
    column("fitted", fitted, sizeof(double), y.count, CELL_DOUBLE, 0);
    column("residual", residuals, sizeof(double), y.count, CELL_DOUBLE, 1);
    end();
    printf("\n]");
  }
  /* Freed after the residuals object, which still reads fitted, residuals and the capture's
     samples. */
  free(coefficients);
  free(uncertainties);
  free(scaled_coefficients);
  free(fitted);
  free(residuals);
  tolvm_capture_free(capture);
}

int main(int argc, char** argv) {
  const arguments given = parse(argc, argv);
  if (strcmp(given.command, "stats") == 0) {
    stats(&given);
  } else if (strcmp(given.command, "spectrum") == 0) {
    spectrum(&given);
  } else if (strcmp(given.command, "sine") == 0 && given.method != NULL && strcmp(given.method, "fit") == 0) {
    /* Tested ahead of the plain sine branch, which matches the same command and would otherwise
       take it. */
    sine_fit(&given);
  } else if (strcmp(given.command, "sine") == 0) {
    sine(&given);
  } else if (strcmp(given.command, "fit") == 0) {
    fit(&given);
  } else {
    usage("COMMAND is stats, spectrum, sine or fit");
  }
  printf("\n");
  /* printf may just fill a buffer, so a failed write can surface as late as this. Flushing here
     turns it into exit code 1 instead of a silently cut result. */
  return fflush(stdout) == 0 ? 0 : 1;
}
