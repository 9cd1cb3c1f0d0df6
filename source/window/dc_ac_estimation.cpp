// DC level and AC (RMS) amplitude of a waveform through the Hanning window, on a scratch copy of the
// samples, which are only read; each pass windows the samples on their way into the copy.
#include "window/dc_ac_estimation.h"

#include <math.h>

#include "frame/floating_point_mode.h"
#include "frame/scratch_array.h"
#include "frame/status.h"
#include "statistics/population_standard_deviation.h"
#include "tolvuxu.h"
#include "window/cosine_window.h"

namespace tolvuxu::internal {

// The windowed values summed in index order into one accumulator as the window writes them, a true
// division by the count, then the product with 2.0, the reciprocal of the window's mean 0.5. The status
// goes down to the window unchanged; once past the entry test the DC output is written on every path.
void estimateDCThroughCopy(const double* samples, double* copy, uint32_t n, double* dc, int32_t* status,
                           bool* secondKept) {
  if (isFailed(status)) return;
  // The window takes its count as signed 32-bit: 2^31 or more arrives negative and is rejected there.
  const auto count = static_cast<int32_t>(n);
  const double sum = secondKept ? sumOfHanningWindowedKeepingSecond(samples, copy, count, status, secondKept)
                                : sumOfHanningWindowed(samples, copy, count, status);
  double mean = 0.0;
  if (!isFailed(status)) mean = sum / static_cast<double>(n);
  *dc = mean * 2.0;
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

namespace {

constexpr double kHanningMeanSquare = 0.375;

// The window takes its count as signed 32-bit and refuses 2^31 or more, which then leaves 0.0 in each
// level. Such a count is refused before the copy is taken: a copy of that many samples would be asked
// for first, and whether it could be had would decide the status.
bool windowRefusesCount(uint32_t n) { return n > static_cast<uint32_t>(INT32_MAX); }

// The copy's storage, taken as the copy of the samples is and filled by the window on its way in. One
// that could not be had sets the status, and the DC pass then leaves the DC output untouched. True
// where the DC pass stored into *dc.
bool estimateDCOfCopy(const double* samples, ScratchArray& copy, double* dc, int32_t* status,
                      bool* secondKept = nullptr) {
  if (copy.outOfMemory()) return reportFailure(status, kStatusOutOfMemory), false;
  estimateDCThroughCopy(samples, copy.data(), static_cast<uint32_t>(copy.size()), dc, status, secondKept);
  return true;
}

}  // namespace

extern "C" {

void nTOLVUX100_estimateDC(const double* samples, uint32_t n, double* dc, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (dc == nullptr || samples == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (windowRefusesCount(n)) {
    reportFailure(status, kStatusInvalidCount);
    *dc = 0.0;
    return;
  }
  ScratchArray copy(n, ScratchArray::Unfilled{});
  estimateDCOfCopy(samples, copy, dc, status);
}

void estimateDC(const double* samples, uint32_t n, double* dc) {
  callWithFreshStatus(nTOLVUX100_estimateDC, samples, n, dc);
}

// The DC pass, then a second pass over the samples less that level, windowed again into the same
// copy: its population deviation squared, divided by the window's mean square 0.375 (a division, not a
// product with 8/3), and rooted. The second window's recurrence does not depend on the level, so it
// runs beside the first one's and only its products wait for the level. Any failure after the checks
// leaves 0.0 in the AC output. Both levels are stored after the last read of the samples, so either
// output may be an element of them.
void nTOLVUX100_estimateACDC(const double* samples, uint32_t n, double* ac, double* dc, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (ac == nullptr || dc == nullptr || samples == nullptr) return rejectArguments(status, kStatusNullArgument);
  if (windowRefusesCount(n)) {
    reportFailure(status, kStatusInvalidCount);
    *dc = 0.0;
    *ac = 0.0;
    return;
  }
  ScratchArray copy(n, ScratchArray::Unfilled{});
  bool secondKept = false;
  double level = 0.0;
  const bool levelKnown = estimateDCOfCopy(samples, copy, &level, status, &secondKept);

  double deviation = 0.0;
  if (isFailed(status)) {
    // The second pass re-fills the copy, which reuses its storage; only a copy that could not be had
    // asks for storage again, and that flag is not consulted. Nothing else of the pass runs then.
    if (copy.capacity() < n) copy.assign(samples, samples + n);
  } else if (!secondKept) {
    // The second window's own scratch could not be had; the DC level stands.
    reportFailure(status, kStatusOutOfMemory);
  } else {
    // The DC pass succeeded, so the copy holds n elements, n below 2^31.
    double* const values = copy.data();
    const double sum = applySecondHanningWindow(samples, level, values, static_cast<int32_t>(n));
    deviation = populationStandardDeviationOfSum(values, n, sum);
  }
  if (levelKnown) *dc = level;
  *ac = sqrt((deviation * deviation) / kHanningMeanSquare);
}

void estimateACDC(const double* samples, uint32_t n, double* ac, double* dc) {
  callWithFreshStatus(nTOLVUX100_estimateACDC, samples, n, ac, dc);
}

}  // extern "C"
