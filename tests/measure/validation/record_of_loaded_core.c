/* The validation record as a C program makes it, through the public header alone: prints the record
   and exits 0 when it passed, 3 when a check failed, 1 when no record was made. Run on the built core
   and, with LD_LIBRARY_PATH at a faulty module, to show that the library's record fails. */
#include <stdio.h>

#include "tolvuxu_measure.h"

int main(void) {
  tolvm_validation_options options;
  tolvm_validation_options_init(&options);
  options.caller = "record_of_loaded_core";
  tolvm_record* record = NULL;
  if (tolvm_validate(&options, &record) != TOLVM_OK) {
    fprintf(stderr, "record_of_loaded_core: %s\n", tolvm_last_error_message());
    return 1;
  }
  fputs(tolvm_record_text(record), stdout);
  const int passed = tolvm_record_passed(record);
  tolvm_record_free(record);
  return passed ? 0 : 3;
}
