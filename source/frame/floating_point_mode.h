// The floating-point mode in which the library computes, whatever mode its caller runs in.
//
// Every result is defined in round-to-nearest with subnormal operands and results kept. A caller may
// run in another mode: a program linked with -ffast-math sets flush-to-zero and denormals-are-zero for
// the whole process, fesetround changes the rounding. So every entry point that computes holds a
// DefaultFloatingPointMode for its whole body, which puts round-to-nearest without flush-to-zero or
// denormals-are-zero in place when the caller's mode is another, and gives the caller's mode back on
// every return. The exception masks stay the caller's; the sticky exception flags keep whatever the
// call raised, in the default mode as in any other, as they would for the caller's own arithmetic.
//
// The SSE arithmetic, and glibc's sine and cosine with it, follow MXCSR: rounding in bits 13-14,
// flush-to-zero in bit 15, denormals-are-zero in bit 6. mingw-w64's sine and cosine compute on the x87
// unit and round their results by its control word's rounding bits 10-11 (under Wine about half of
// them change in each directed rounding, and none with the precision bits or with MXCSR), so there the
// control word's rounding is set too.
//
// Reading MXCSR costs 3 to 10 ns on Zen 3, as stmxcsr waits for the arithmetic before it: as much as the
// whole work of a short call. So the caller's mode is probed by arithmetic instead, whose results in the
// default mode no other mode gives: 1 + 0.75 ulp rounds up only to nearest and upward, -1 - 0.75 ulp
// rounds down only to nearest and downward, and the sum of two of the smallest subnormals is zero under
// flush-to-zero or denormals-are-zero. The probes raise the inexact flag (and x86's denormal-operand
// flag) on every call. Only a caller in another mode pays for reading and writing the control registers,
// which happens in calls out of line, so that the compiler keeps the routine's arithmetic between them.
#ifndef TOLVUXU_FRAME_FLOATING_POINT_MODE_H
#define TOLVUXU_FRAME_FLOATING_POINT_MODE_H

#include <stdint.h>
#include <xmmintrin.h>

// mingw-w64's sine and cosine run on the x87 unit (MSVC's and glibc's on SSE).
#if defined(__MINGW32__)
#  define TOLVUXU_TRIG_ON_X87 1
#else
#  define TOLVUXU_TRIG_ON_X87 0
#endif

namespace tolvuxu::internal {

class DefaultFloatingPointMode {
 public:
  DefaultFloatingPointMode() {
    if (!callerModeIsDefault()) [[unlikely]]
      enter();
  }
  ~DefaultFloatingPointMode() {
    if (entered_) [[unlikely]]
      leave();
  }
  DefaultFloatingPointMode(const DefaultFloatingPointMode&) = delete;
  DefaultFloatingPointMode& operator=(const DefaultFloatingPointMode&) = delete;

  // MXCSR's rounding, flush-to-zero and denormals-are-zero bits, all clear in the default mode, and its
  // six sticky exception flags.
  static constexpr uint32_t kSseModeBits = 0x6000u | 0x8000u | 0x0040u;
  static constexpr uint32_t kSseFlags = 0x003Fu;
  // The x87 control word's rounding bits, clear for round-to-nearest.
  static constexpr uint16_t kX87RoundingBits = 0x0C00u;

 private:
  // Values the compiler cannot see through, so that each probe is computed at run time in the caller's
  // mode.
  static double opaque(double value) {
    __asm__("" : "+x"(value));
    return value;
  }
#if TOLVUXU_TRIG_ON_X87
  static long double opaque(long double value) {
    __asm__("" : "+t"(value));
    return value;
  }
#endif

  static bool callerModeIsDefault() {
    const double up = opaque(1.0) + opaque(0x1.8p-53);
    const double down = opaque(-1.0) - opaque(0x1.8p-53);
    // Compared with zero, not with 0x1p-1073, which denormals-are-zero would read as zero too.
    const double tiny = opaque(0x1p-1074) + opaque(0x1p-1074);
    bool isDefault = (up == 0x1.0000000000001p+0) & (down == -0x1.0000000000001p+0) & (tiny != 0.0);
#if TOLVUXU_TRIG_ON_X87
    // Exact in the x87 unit's 64-bit precision, the sums round to double as the sine's result does.
    const double x87Up = opaque(static_cast<double>(opaque(1.0L) + opaque(0x1.8p-53L)));
    const double x87Down = opaque(static_cast<double>(opaque(-1.0L) - opaque(0x1.8p-53L)));
    isDefault = isDefault & (x87Up == 0x1.0000000000001p+0) & (x87Down == -0x1.0000000000001p+0);
#endif
    return isDefault;
  }

  [[gnu::noinline, gnu::cold]] void enter() {
    callerSse_ = _mm_getcsr();
    _mm_setcsr(callerSse_ & ~kSseModeBits);
#if TOLVUXU_TRIG_ON_X87
    __asm__ volatile("fnstcw %0" : "=m"(callerX87_));
    const uint16_t toNearest = callerX87_ & static_cast<uint16_t>(~kX87RoundingBits);
    __asm__ volatile("fldcw %0" : : "m"(toNearest));
#endif
    entered_ = true;
  }

  // The caller's control bits with every flag that is raised now: the caller's own and the call's.
  [[gnu::noinline, gnu::cold]] void leave() const {
    _mm_setcsr((callerSse_ & ~kSseFlags) | (_mm_getcsr() & kSseFlags));
#if TOLVUXU_TRIG_ON_X87
    __asm__ volatile("fldcw %0" : : "m"(callerX87_));
#endif
  }

  bool entered_ = false;
  uint32_t callerSse_ = 0;
#if TOLVUXU_TRIG_ON_X87
  uint16_t callerX87_ = 0;
#endif
};

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_FLOATING_POINT_MODE_H
