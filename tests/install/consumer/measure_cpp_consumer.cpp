// A C++ program of someone else's that uses an installed measurement library through
// tolvuxu_measure.hpp alone, built as C++17 with every conversion warning an error.
#include <stdio.h>

#include <string>

#include <tolvuxu_measure.hpp>

int main() {
  const std::string flat = tolvuxu::measure::describeStatus(kStatusFlatSignal);
  const tolvuxu::measure::Error refusal(TOLVM_ERROR_REFUSED, "refused", kStatusFlatSignal);
  printf("tolvuxu measure %s from C++: %s, %s\n", tolvm_version(), refusal.codeName(), flat.c_str());
  return 0;
}
