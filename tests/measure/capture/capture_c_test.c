/* The captures as a C caller meets them: tolvuxu_measure.h compiled by a C compiler, a text capture
   written here and read by its header's column name, and an error read back by its code and name. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tolvuxu_measure.h"

static int failures = 0;

/* A failed check is counted and reported but does not stop the run, so one run shows each failure.
   main turns the count into its exit status. */
static void check(int condition, const char* what) {
  if (!condition) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

int main(void) {
  const char* path = "capture_c_test.csv";
  FILE* file = fopen(path, "wb");
  tolvm_capture_options options;
  tolvm_column column;
  tolvm_capture* capture = NULL;
  tolvm_capture_info info;
  const double* samples;
  int64_t count = 0;
  const char* prefix = "capture_c_test_nowhere.txt: cannot be opened: ";

  if (file == NULL) return 1;
  fputs("x;y\n1;0.5\n2;-2\n", file);
  fclose(file);

  tolvm_capture_options_init(&options);
  /* Number 0 leaves the choice to the name. "y" is the second field of the header "x;y", so its
     samples are 0.5 and -2. */
  column.number = 0;
  column.name = "y";
  options.delimiter = ';';
  options.columns = &column;
  options.column_count = 1;
  check(tolvm_capture_read(path, &options, &capture) == TOLVM_OK, "read by column name");
  check(tolvm_capture_series_count(capture) == 1, "one series");
  samples = tolvm_capture_samples(capture, 0, &count);
  check(count == 2 && samples != NULL && samples[0] == 0.5 && samples[1] == -2.0, "the column's samples");
  /* The caller must set size before the call, since the library goes by it to know how much of the
     struct it may write. */
  info.size = sizeof info;
  check(tolvm_capture_info_of(capture, 0, &info) == TOLVM_OK, "info");
  /* Text states no sample rate and gives NaN, which compares unequal even to itself, hence isnan. */
  check(info.count == 2 && info.last_line == 3 && info.kind == TOLVM_CAPTURE_TEXT && isnan(info.sample_rate),
        "info's facts");
  check(strcmp(info.name, "y") == 0 && strcmp(info.source, path) == 0, "info's texts");
  tolvm_capture_free(capture);

  /* The handle just freed still has its old value here; without the reset the null check after the
     failed read would mean nothing. */
  capture = NULL;
  check(tolvm_capture_read("capture_c_test_nowhere.txt", NULL, &capture) == TOLVM_ERROR_BAD_INPUT, "a missing file");
  check(capture == NULL, "no handle on failure");
  check(strcmp(tolvm_error_name(tolvm_last_error_code()), "TOLVM_ERROR_BAD_INPUT") == 0, "the code's name");
  /* Only the start is compared, because the system's own words for the failure follow it. */
  check(strncmp(tolvm_last_error_message(), prefix, strlen(prefix)) == 0, "the message");
  check(tolvm_capture_is_wav(path) == 0, "text is not a WAV file");
  check(tolvm_capture_reads_wav() == 0 || tolvm_capture_reads_wav() == 1, "reads_wav is a flag");

  if (failures != 0) fprintf(stderr, "%d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
