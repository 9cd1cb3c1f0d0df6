/* The measurement library's C interface as a C caller meets it: tolvuxu_measure.h compiled by a C
   compiler as C11, the module linked as a calibration program links it. */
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

static void testVersion(void) { check(strcmp(tolvm_version(), "1.0.0") == 0, "this library's version"); }

int main(void) {
  testNoErrorYet();
  testErrorNames();
  testDescribeStatus();
  testVersion();
  printf("%d passed, %d failed\n", checks - failures, failures);
  return failures == 0 ? 0 : 1;
}
