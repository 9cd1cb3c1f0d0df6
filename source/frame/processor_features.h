// What the processor offers beyond the SSE2 baseline of x86-64, for the loops that have a wider path.
//
// Asked on every call, so the library keeps no state of its own: the answer sits in the compiler's
// runtime, which reads the processor (and whether the system saves its vector registers) before any
// code of the library runs. Every wider path gives the same bits as its SSE2 twin; only the time differs.
#ifndef TOLVUXU_FRAME_PROCESSOR_FEATURES_H
#define TOLVUXU_FRAME_PROCESSOR_FEATURES_H

namespace tolvuxu::internal {

inline bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }

// The instruction set a loop with several paths takes; the widest one this processor has, unless a test
// asks for another.
enum class VectorPath { sse2, avx2 };

inline VectorPath widestVectorPath() { return processorHasAvx2() ? VectorPath::avx2 : VectorPath::sse2; }

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_PROCESSOR_FEATURES_H
