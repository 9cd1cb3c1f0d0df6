// Whether a suite runs its cases of the AVX2 path, and why not where it does not. Every reason starts
// with the words that make ctest report those cases as skipped (tests/CMakeLists.txt, AVX2_CASES_APART).
#ifndef TOLVUXU_TESTS_VECTOR_PATHS_H
#define TOLVUXU_TESTS_VECTOR_PATHS_H

#include <stdlib.h>

namespace tolvuxu::test {

// Null where the AVX2 cases run: `available` is whether the processor (and the build) has the path.
// TOLVUXU_TEST_WITHOUT_AVX2 in the environment makes them skip as on a processor without AVX2.
inline const char* avx2SkipReason(bool available) {
  if (getenv("TOLVUXU_TEST_WITHOUT_AVX2") != nullptr) return "AVX2 path not run: TOLVUXU_TEST_WITHOUT_AVX2 is set";
  return available ? nullptr : "AVX2 path not run: this processor or build lacks it";
}

}  // namespace tolvuxu::test

#endif  // TOLVUXU_TESTS_VECTOR_PATHS_H
