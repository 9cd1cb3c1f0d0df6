// The split-radix transform compiled for each vector width, and the choice between them.
#include "spectrum/split_radix.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <bit>

namespace tolvuxu::internal {
namespace {

// glibc's sincos returns exactly the bits of its sin and cos (the spectrum tests hold it to that), so
// one call gives both there; elsewhere they are taken by the two calls.
inline void sineAndCosine(double angle, double* sine, double* cosine) {
#if defined(__GLIBC__)
  sincos(angle, sine, cosine);
#else
  *sine = sin(angle);
  *cosine = cos(angle);
#endif
}

// The butterflies are small and called with constant quarters: inlined, their loads and stores of
// neighbouring elements merge and their indices fold.
#define TOLVUXU_ALWAYS_INLINE inline __attribute__((always_inline))

namespace sse2 {
constexpr int kLanes = 2;
#include "spectrum/split_radix_body.inc"
}  // namespace sse2

// The AVX2 path is compiled where GCC compiles for x86-64 (Linux and mingw-w64): its target pragma
// is GCC's. Other compilers (clang, for the fuzzing build) compile the baseline alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TOLVUXU_HAS_AVX2_PATH 1
#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
constexpr int kLanes = 4;
#include "spectrum/split_radix_body.inc"
}  // namespace avx2
#pragma GCC pop_options
#endif

}  // namespace

bool isSupported(VectorPath path) {
  if (path == VectorPath::kSse2) return true;
#if defined(TOLVUXU_HAS_AVX2_PATH)
  // The check includes the operating system's saving of the vector registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

VectorPath fastestVectorPath() { return isSupported(VectorPath::kAvx2) ? VectorPath::kAvx2 : VectorPath::kSse2; }

void splitRadixTransform(double* x, int32_t m, [[maybe_unused]] VectorPath path) {
#if defined(TOLVUXU_HAS_AVX2_PATH)
  if (path == VectorPath::kAvx2) return avx2::transform<false>(x, m, 0.0);
#endif
  sse2::transform<false>(x, m, 0.0);
}

void splitRadixPowers(double* x, int32_t m, double scale, [[maybe_unused]] VectorPath path) {
#if defined(TOLVUXU_HAS_AVX2_PATH)
  if (path == VectorPath::kAvx2) return avx2::transform<true>(x, m, scale);
#endif
  sse2::transform<true>(x, m, scale);
}

}  // namespace tolvuxu::internal
