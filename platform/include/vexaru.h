// vexaru: the platform support library that tolvuxu loads beside it.
//
// The module uses six of its operations: storage for scratch arrays, the version type, diagnostic
// output, the general log and the module-package event log. Storage comes from the C runtime's
// allocator and is aligned for doubles; the text operations write one line each to standard error.
// The environment variable VEXARU_TRACE, set when the process starts, prints one line per platform
// call, naming the operation and its arguments as name=value.
#ifndef VEXARU_H
#define VEXARU_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(VEXARU_BUILDING)
#    define VEXARU_API __declspec(dllexport)
#  else
#    define VEXARU_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define VEXARU_API __attribute__((visibility("default")))
#else
#  define VEXARU_API
#endif

// Built by GCC for Windows, the library exports tSSVersion's members through its export table, under
// the names that MSVC gives them; GCC's own names would stand beside those otherwise.
#if defined(_WIN32) && defined(VEXARU_BUILDING) && !defined(_MSC_VER)
#  define VEXARU_CLASS_API
#else
#  define VEXARU_CLASS_API VEXARU_API
#endif

#if defined(__GNUC__)
#  define VEXARU_PRINTF_LIKE(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#else
#  define VEXARU_PRINTF_LIKE(formatIndex, firstArgument)
#endif

typedef uint32_t tMemAllocationFlags;

// The package entry function of a module: takes a phase, returns a status (negative is failure).
typedef int32_t (*tPackageEntryFunction)(int32_t phase);

#ifdef __cplusplus
extern "C" {
#endif

// Storage of `bytes` bytes aligned for doubles, or null when it cannot be had. Never throws or aborts.
// A non-null status receives -50352 on failure unless it is already negative.
VEXARU_API void* _memNewUsingCRT(uint64_t bytes, tMemAllocationFlags flags, int32_t* status);

// Releases storage obtained from _memNewUsingCRT; null is ignored.
VEXARU_API void _memDelete(void* storage);

// Issues one diagnostic line (printf conversions). Returns the number of characters formatted.
VEXARU_API int32_t ssprintf(const char* format, ...) VEXARU_PRINTF_LIKE(1, 2);

// Records a phase of a module's package: its name, build identification, entry name and entry function.
VEXARU_API int32_t pkgModulePackageEventLog(int32_t phase, const char* moduleName, const char* buildIdentification,
                                            const char* entryName, tPackageEntryFunction entry);

// Writes one record to the general log: component tag, location, level, a text and a printf-style message.
VEXARU_API int32_t _vxrLogEvent(const char* component, const char* location, int32_t level, const char* text,
                                const char* format, ...) VEXARU_PRINTF_LIKE(5, 6);

#ifdef __cplusplus
}  // extern "C"

// A version: one 32-bit code ordered as an unsigned integer. The top 8 bits hold the major version,
// then 4 bits the minor version and 4 bits the update; the low 16 bits hold the stage (top 2 bits:
// d, a, b, f for development, alpha, beta, final) and the build number (low 14 bits), so that 0x1260C000
// reads "18.6.0f0".
class VEXARU_CLASS_API tSSVersion {
 public:
  // The longest text, "255.15.15f16383", and its terminating NUL fill these 16 bytes exactly.
  static constexpr int kTextSize = 16;

  tSSVersion() = default;
  explicit tSSVersion(uint32_t code) : code_(code) {}

  uint32_t getCode() const { return code_; }
  void setCode(uint32_t code) { code_ = code; }

  // Writes the version's text, NUL-terminated, into a buffer of kTextSize bytes.
  void toString(char* text) const;

 private:
  uint32_t code_ = 0;
};
#endif  // __cplusplus

#endif  // VEXARU_H
