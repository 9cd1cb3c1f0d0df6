/* Prints, for each status code given as an argument, the code, tolvuxuStatusName and
   tolvuxuStatusMeaning, separated by tabs: the header's table as test_status.py reads it. */
#include <stdio.h>
#include <stdlib.h>

#include "tolvuxu.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const int32_t code = (int32_t)strtol(argv[i], NULL, 10);
    printf("%d\t%s\t%s\n", (int)code, tolvuxuStatusName(code), tolvuxuStatusMeaning(code));
  }
  return 0;
}
