// Products by powers of two, for the routines that carry their written arithmetic out on scaled
// operands where the double range would not hold it. Such a product is exact while it stays normal, so
// operations on scaled operands that stay normal round exactly as the written ones would in a double
// format of unlimited exponent range; scaling the result back is its one further rounding.
#ifndef TOLVUXU_FRAME_POWER_OF_TWO_H
#define TOLVUXU_FRAME_POWER_OF_TWO_H

#include <stdint.h>

#include <bit>

namespace tolvuxu::internal {

// 2^e for e from -1022 to 1023, built from its exponent field.
inline double powerOfTwo(int32_t e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); }

// The e with 2^e <= |v| < 2^(e+1), for a finite v other than zero; from -1074 for the smallest
// subnormal to 1023.
inline int32_t binaryExponent(double v) {
  const uint64_t magnitude = std::bit_cast<uint64_t>(v) & 0x7fffffffffffffffu;
  const auto field = static_cast<int32_t>(magnitude >> 52);
  if (field != 0) return field - 1023;
  return -1074 + (63 - std::countl_zero(magnitude));
}

// v · 2^e rounded once (IEEE 754 scaleB), for any v and any e from -3000 to 3000. Upwards every factor
// is exact or overflows, which the result does then too. Downwards the steps of 2^-969 keep v normal
// unless |v| falls below 2^-1022 on the way, and the factor still to come is then below 2^-53, so the
// exact product lies below half the smallest subnormal and rounds to a zero as the stepped one does:
// only the last factor ever rounds.
inline double scaleByPowerOfTwo(double v, int32_t e) {
  if (e > 1023) {
    v = v * 0x1p1023;
    e -= 1023;
    if (e > 1023) {
      v = v * 0x1p1023;
      e -= 1023;
      if (e > 1023) e = 1023;
    }
  } else if (e < -1022) {
    v = v * 0x1p-969;
    e += 969;
    if (e < -1022) {
      v = v * 0x1p-969;
      e += 969;
      if (e < -1022) e = -1022;
    }
  }
  return v * powerOfTwo(e);
}

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_POWER_OF_TWO_H
