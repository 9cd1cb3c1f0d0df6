// The split-radix real transform behind nTOLVUX100_realFFT and nTOLVUX100_computeSpectrum, for
// arguments already checked: count = 2^m with m >= 1.
//
// It is compiled for two vector widths: the SSE2 baseline of every x86-64 processor, and AVX2 where
// the processor and the operating system support it. Both carry out the same operations on the same
// values (only how many independent butterflies one instruction holds differs, and no path fuses a
// multiply with an add), so both give the same bits; the caller chooses, the tests run each.
#ifndef TOLVUXU_SPECTRUM_SPLIT_RADIX_H
#define TOLVUXU_SPECTRUM_SPLIT_RADIX_H

#include <stdint.h>

namespace tolvuxu::internal {

enum class VectorPath { kSse2, kAvx2 };

bool isSupported(VectorPath path);

// AVX2 where it is supported, else SSE2.
VectorPath fastestVectorPath();

// The forward transform of 2^m doubles in place, into the packed half-spectrum layout.
void splitRadixTransform(double* x, int32_t m, VectorPath path);

// The transform followed by the powers (re * re + im * im) * scale of every bin, written to positions
// k and N - k. The powers are formed as the last stage produces each bin's two halves, so no bin's
// imaginary part needs saving; the bits are those of the transform followed by a separate pass.
void splitRadixPowers(double* x, int32_t m, double scale, VectorPath path);

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_SPECTRUM_SPLIT_RADIX_H
