// The floating-point mode in which the library computes, whatever mode its caller runs in.
//
// Every result is defined in round-to-nearest with subnormal operands and results kept, and no call
// may trap. A caller may run in another mode: a program linked with -ffast-math sets flush-to-zero and
// denormals-are-zero for the whole process, fesetround changes the rounding, and a debugging setting
// such as feenableexcept(FE_ALL_EXCEPT & ~FE_INEXACT) unmasks exceptions, so that the first underflow,
// or (with FE_INEXACT) the first rounded sum, raises SIGFPE. So every entry point that computes holds a
// DefaultFloatingPointMode for its whole body, which puts the library's own mode in place when the
// caller's is another: round-to-nearest, no flush-to-zero or denormals-are-zero, every exception
// masked. Every return gives the caller's control bits back (rounding, flush-to-zero,
// denormals-are-zero, masks), and the sticky exception flags hold the caller's and whatever the call
// raised, in the library's mode, as they would for the caller's own arithmetic. The guard raises no
// flag of its own.
//
// The SSE arithmetic, and glibc's sine and cosine with it, follow MXCSR: exception flags in bits 0-5,
// denormals-are-zero in bit 6, exception masks in bits 7-12, rounding in bits 13-14, flush-to-zero in
// bit 15. mingw-w64's sine and cosine compute on the x87 unit, which traps on an unmasked exception by
// its control word's masks (bits 0-5) and rounds their results by its rounding bits 10-11 (under Wine
// about half of them change in each directed rounding, and none with the precision bits or with
// MXCSR), so there the control word is read and set too.
//
// The masks cannot be probed by arithmetic: any operation whose result tells one mode from another
// raises a flag (inexact, underflow or denormal operand), which traps when its mask is clear. So the
// guard reads MXCSR (stmxcsr) on every call and compares its control bits with the default, 0x1F80.
// What the read costs depends on the processor: on an Intel Xeon nothing measurable (the branch on it
// is predicted), on a Zen 3, where stmxcsr waits for the arithmetic still in flight, 3 to 10 ns were
// measured. Only a caller in another mode pays for writing the control registers, which happens in
// calls out of line, so that the compiler keeps the routine's arithmetic between them.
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
  DefaultFloatingPointMode() : callerSse_(_mm_getcsr()) {
    bool isDefault = (callerSse_ & ~kSseFlags) == kDefaultSse;
#if TOLVUXU_TRIG_ON_X87
    __asm__ volatile("fnstcw %0" : "=m"(callerX87_));
    isDefault = isDefault & ((callerX87_ & (kX87RoundingBits | kX87Masks)) == kX87Masks);
#endif
    if (!isDefault) [[unlikely]]
      enter();
  }
  ~DefaultFloatingPointMode() {
    if (entered_) [[unlikely]]
      leave();
  }
  DefaultFloatingPointMode(const DefaultFloatingPointMode&) = delete;
  DefaultFloatingPointMode& operator=(const DefaultFloatingPointMode&) = delete;

  // MXCSR in the library's mode, apart from its flags: every exception masked (bits 7-12),
  // round-to-nearest, no flush-to-zero or denormals-are-zero. And its six sticky exception flags.
  static constexpr uint32_t kDefaultSse = 0x1F80u;
  static constexpr uint32_t kSseFlags = 0x003Fu;
  // The x87 control word's rounding bits, clear for round-to-nearest, and its six exception masks.
  // Its precision bits stay the caller's: they change none of the sines.
  static constexpr uint16_t kX87RoundingBits = 0x0C00u;
  static constexpr uint16_t kX87Masks = 0x003Fu;

 private:
  [[gnu::noinline, gnu::cold]] void enter() {
    _mm_setcsr((callerSse_ & kSseFlags) | kDefaultSse);
#if TOLVUXU_TRIG_ON_X87
    const uint16_t own = static_cast<uint16_t>((callerX87_ & ~kX87RoundingBits) | kX87Masks);
    __asm__ volatile("fldcw %0" : : "m"(own));
#endif
    entered_ = true;
  }

  // The caller's control bits with every flag that is raised now: the caller's own and the call's.
  // Putting back a mask that the caller cleared raises nothing in the SSE unit, whose exceptions come
  // only from the next operation that meets them. The x87 unit would trap at the caller's next x87
  // instruction on any flag raised under a mask the caller cleared, so such flags move to MXCSR, where
  // fetestexcept reads them as it reads the x87 unit's.
  [[gnu::noinline, gnu::cold]] void leave() const {
    uint32_t flags = _mm_getcsr() & kSseFlags;
#if TOLVUXU_TRIG_ON_X87
    uint16_t x87Status;
    __asm__ volatile("fnstsw %0" : "=m"(x87Status));
    if ((x87Status & ~callerX87_ & kX87Masks) != 0) {
      flags = flags | (x87Status & kSseFlags);
      __asm__ volatile("fnclex");
    }
    __asm__ volatile("fldcw %0" : : "m"(callerX87_));
#endif
    _mm_setcsr((callerSse_ & ~kSseFlags) | flags);
  }

  uint32_t callerSse_;
  bool entered_ = false;
#if TOLVUXU_TRIG_ON_X87
  uint16_t callerX87_ = 0;
#endif
};

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_FLOATING_POINT_MODE_H
