// Calls one C entry point and the C++ version functions of an installed tolvuxu, the second through
// the platform stand-in's version type, so that both headers and both modules must be found.
#include <stdio.h>
#include <tolvuxu.h>
#include <vexaru.h>

int main() {
  const double samples[] = {1e16, 1.0, -1e16, 1.0};
  double mean = 0.0;
  int32_t status = 0;
  nTOLVUX100_doubleMean(samples, 4, &mean, &status);

  char text[tSSVersion::kTextSize];
  nTOLVUX100::getCurrentVersion(status).toString(text);
  printf("tolvuxu %s: mean %.17g, status %d\n", text, mean, static_cast<int>(status));
  return 0;
}
