// Duty cycle of a two-level waveform against a threshold.
#include "statistics/duty_cycle.h"

#include <immintrin.h>

#include "frame/floating_point_mode.h"
#include "frame/processor_features.h"
#include "frame/status.h"
#include "tolvuxu.h"

namespace tolvuxu::internal {

// Each lane of a comparison is all ones (-1 as an integer) where threshold > sample, so subtracting it
// counts that lane. Four accumulators keep the loads apart from one another; the samples past the last
// whole vector are compared one by one.
uint32_t countBelowThresholdSse2(const double* samples, uint32_t count, double threshold) {
  const __m128d limit = _mm_set1_pd(threshold);
  __m128i below[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  uint64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    for (int lane = 0; lane < 4; ++lane) {
      const __m128d isBelow = _mm_cmpgt_pd(limit, _mm_loadu_pd(samples + i + 2 * lane));
      below[lane] = _mm_sub_epi64(below[lane], _mm_castpd_si128(isBelow));
    }
  }
  const __m128i total = _mm_add_epi64(_mm_add_epi64(below[0], below[1]), _mm_add_epi64(below[2], below[3]));
  uint64_t n = static_cast<uint64_t>(_mm_cvtsi128_si64(total)) +
               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  for (; i < count; ++i) n += threshold > samples[i];
  return static_cast<uint32_t>(n);
}

// The same with four lanes a comparison. _CMP_GT_OS is the predicate of the SSE2 comparison and of
// the scalar one: ordered, and signalling on a NaN like them. No vector is kept on the stack (64-bit
// Windows does not align it for 32-byte vectors).
__attribute__((target("avx2"))) uint32_t countBelowThresholdAvx2(const double* samples, uint32_t count,
                                                                  double threshold) {
  const __m256d limit = _mm256_set1_pd(threshold);
  __m256i below0 = _mm256_setzero_si256(), below1 = below0, below2 = below0, below3 = below0;
  uint64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    below0 = _mm256_sub_epi64(below0, _mm256_castpd_si256(_mm256_cmp_pd(limit, _mm256_loadu_pd(samples + i), _CMP_GT_OS)));
    below1 = _mm256_sub_epi64(below1,
                              _mm256_castpd_si256(_mm256_cmp_pd(limit, _mm256_loadu_pd(samples + i + 4), _CMP_GT_OS)));
    below2 = _mm256_sub_epi64(below2,
                              _mm256_castpd_si256(_mm256_cmp_pd(limit, _mm256_loadu_pd(samples + i + 8), _CMP_GT_OS)));
    below3 = _mm256_sub_epi64(below3,
                              _mm256_castpd_si256(_mm256_cmp_pd(limit, _mm256_loadu_pd(samples + i + 12), _CMP_GT_OS)));
  }
  for (; i + 4 <= count; i += 4) {
    below0 = _mm256_sub_epi64(below0, _mm256_castpd_si256(_mm256_cmp_pd(limit, _mm256_loadu_pd(samples + i), _CMP_GT_OS)));
  }
  const __m256i total = _mm256_add_epi64(_mm256_add_epi64(below0, below1), _mm256_add_epi64(below2, below3));
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
  uint64_t n = static_cast<uint64_t>(_mm_cvtsi128_si64(half)) +
               static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
  for (; i < count; ++i) n += threshold > samples[i];
  return static_cast<uint32_t>(n);
}

}  // namespace tolvuxu::internal

using namespace tolvuxu::internal;

extern "C" {

// The samples not below the threshold are the count less those for which threshold > sample, the
// ordered comparison, so equality and every comparison with a NaN count as high (sample >= threshold
// would count a NaN as low); that count is divided by the count, a true division.
void nTOLVUX100_doubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count,
                                             double* duty, int32_t* status) {
  const DefaultFloatingPointMode floatingPointMode;
  if (isFailed(status)) return;
  if (count == 0) return rejectArguments(status, kStatusInvalidCount);
  if (samples == nullptr || duty == nullptr) return rejectArguments(status, kStatusNullArgument);
  const uint32_t below = processorHasAvx2() ? countBelowThresholdAvx2(samples, count, threshold)
                                            : countBelowThresholdSse2(samples, count, threshold);
  *duty = static_cast<double>(count - below) / static_cast<double>(count);
}

void tolvDoubleDutyCycleWithThreshold(const double* samples, double threshold, uint32_t count, double* duty) {
  callWithFreshStatus(nTOLVUX100_doubleDutyCycleWithThreshold, samples, threshold, count, duty);
}

}  // extern "C"
