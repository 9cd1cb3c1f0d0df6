/* A C program of someone else's that uses an installed measurement library through tolvuxu_measure.h:
   the core's header comes with it, for the status codes, and both modules must be found. */
#include <stdio.h>

#include <tolvuxu.h>
#include <tolvuxu_measure.h>

int main(void) {
  char status[96];
  tolvm_describe_status(kStatusInvalidCount, status, sizeof status);
  printf("tolvuxu measure %s: bin 3 of 8 at %.17g, %s, %s\n", tolvm_version(), tolvm_bin_frequency(3.0, 8, 1000.0),
         tolvm_error_name(TOLVM_ERROR_REFUSED), status);
  return 0;
}
