// tolvuxu.hpp in a program built without exceptions: the throwing functions are not there, and a
// StatusChain runs the calls on one status word, as the C interface does.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "support/address_space_cap.h"
#include "tolvuxu.hpp"

namespace {

int failures = 0;

// A failed check is only counted and printed, so the later ones still run; main turns the count
// into the exit code.
void check(bool condition, const char* what) {
  if (!condition) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

// Compares representations, so 0.0 and -0.0 differ, and a NaN matches only its own bit pattern.
bool sameBits(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int main() {
  const std::vector<double> samples = {-1.0, -1.0, 2.0, 2.0, 2.0};
  int32_t status = 0;
  double deviation = 0.0;
  nTOLVUX100_populationStandardDeviation(samples.data(), 5, &deviation, &status);

  tolvuxu::StatusChain chain;
  check(sameBits(chain.standardDeviation(samples), deviation), "the deviation is the C call's");
  const tolvuxu::StateLevels levels = chain.stateLevels(samples, 4);
  check(sameBits(levels.low, -0.625) && sameBits(levels.high, 1.625) && levels.histogram.size() == 4,
        "state levels with their histogram");
  check(chain && chain.status() == 0 && chain.function() == nullptr, "a chain of successes has status 0");

  std::vector<double> six(6, 1.0);
  chain.realFFTInPlace(six);
  check(chain.status() == kStatusInvalidCount && strcmp(chain.function(), "nTOLVUX100_realFFT") == 0,
        "the transform refuses six samples");
  check(chain.polyfit(samples, samples, 1).empty() && chain.status() == kStatusInvalidCount,
        "later calls do nothing");
  const double mean = chain.mean(samples);
  check(mean != mean, "a call of a failed chain gives NaN");

  tolvuxu::StatusChain tooLong;
  tooLong.hanningInPlace({six.data(), size_t{1} << 31});
  check(tooLong.status() == kStatusInvalidCount && strcmp(tooLong.function(), "nTOLVUX100_hanning") == 0,
        "a range too long for the count is refused with kStatusInvalidCount");

  // Without exceptions a failed allocation would abort: the chain asks first and records the status.
  tolvuxu::test::AddressSpaceCap cap;
  if (cap.active()) {
    tolvuxu::StatusChain noRoom;
    const tolvuxu::StateLevels huge = noRoom.stateLevels(samples, INT32_MAX);
    check(noRoom.status() == kStatusOutOfMemory && huge.histogram.empty() && huge.low != huge.low,
          "a histogram that cannot be had is kStatusOutOfMemory");
    static const double two[] = {1.0, 2.0};
    static const double* volatile hidden = two;  // so that the compiler does not follow the range's claim
    tolvuxu::StatusChain noCopy;
    check(noCopy.powerSpectrum({hidden, size_t{INT32_MAX}}).empty() && noCopy.status() == kStatusOutOfMemory &&
              strcmp(noCopy.function(), "nTOLVUX100_computeSpectrum") == 0,
          "a copy that cannot be had is kStatusOutOfMemory");
  } else {
    printf("no address-space cap here: the refused allocation is not tried\n");
  }

  printf("%s\n", failures == 0 ? "passed" : "failed");
  return failures == 0 ? 0 : 1;
}
