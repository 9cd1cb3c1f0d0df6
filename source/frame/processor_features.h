// What the processor offers beyond the SSE2 baseline of x86-64, for the loops that have a wider path.
//
// Asked on every call, so the library keeps no state of its own: the answer sits in the compiler's
// runtime, which reads the processor (and whether the system saves its vector registers) before any
// code of the library runs. Every wider path gives the same bits as its SSE2 twin; only the time differs.
#ifndef TOLVUXU_FRAME_PROCESSOR_FEATURES_H
#define TOLVUXU_FRAME_PROCESSOR_FEATURES_H

namespace tolvuxu::internal {

inline bool processorHasAvx2() { return __builtin_cpu_supports("avx2"); }

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_PROCESSOR_FEATURES_H
