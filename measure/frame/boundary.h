// The C interface's boundary: every exported function runs its body through `guarded`, which turns
// what the body throws into the error code it returns and the message that the calling thread reads
// back with tolvm_last_error_message. No C++ exception crosses into the caller. The body computes in
// the core's floating-point mode (round-to-nearest, subnormals kept, every exception masked) through
// the core's own guard, so that a caller linked with -ffast-math, or one that unmasked exceptions,
// gets the figures the tool gets and no trap; its mode comes back on return.
#ifndef TOLVUXU_MEASURE_FRAME_BOUNDARY_H
#define TOLVUXU_MEASURE_FRAME_BOUNDARY_H

#include <stdint.h>
#include <string.h>

#include <new>
#include <stdexcept>
#include <string>

#include "frame/floating_point_mode.h"
#include "tolvuxu_measure.h"

namespace tolvuxu::measure::internal {

// A failure of a measurement: its code, its one-line message and, for a refusal by the core, the
// core's status.
class Error : public std::runtime_error {
 public:
  Error(tolvm_error code, const std::string& message, int32_t status = 0, int64_t sample = -1)
      : std::runtime_error(message), code_(code), status_(status), sample_(sample) {}
  tolvm_error code() const { return code_; }
  int32_t status() const { return status_; }
  // The index of the sample the failure names (a NaN or an infinity refused); -1 for any other.
  int64_t sample() const { return sample_; }

 private:
  tolvm_error code_;
  int32_t status_;
  int64_t sample_;
};

[[noreturn]] inline void fail(tolvm_error code, const std::string& message) { throw Error(code, message); }

// The thread's last error, which the next failed call replaces.
void setLastError(tolvm_error code, const char* message, int32_t status, int64_t sample = -1);

// Runs `body` and returns TOLVM_OK, or the code of what it threw (after storing its message).
template <typename Body>
tolvm_error guarded(Body&& body) noexcept {
  try {
    const tolvuxu::internal::DefaultFloatingPointMode floatingPointMode;
    body();
    return TOLVM_OK;
  } catch (const Error& error) {
    setLastError(error.code(), error.what(), error.status(), error.sample());
    return error.code();
  } catch (const std::bad_alloc&) {
    setLastError(TOLVM_ERROR_OUT_OF_MEMORY, "out of memory", 0);
    return TOLVM_ERROR_OUT_OF_MEMORY;
  } catch (const std::exception& error) {
    setLastError(TOLVM_ERROR_BAD_INPUT, error.what(), 0);
    return TOLVM_ERROR_BAD_INPUT;
  } catch (...) {
    setLastError(TOLVM_ERROR_BAD_INPUT, "unknown failure", 0);
    return TOLVM_ERROR_BAD_INPUT;
  }
}

// `what` must not be null: "tolvm_sine_test: result is null".
inline void requirePointer(const void* pointer, const char* function, const char* what) {
  if (pointer == nullptr) fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": " + what + " is null");
}

// The defaults of an options struct written into the caller's as far as its `size` reaches and this
// version knows the struct, its size field saying how far: a program built against an earlier header,
// whose struct is shorter, gets nothing written past its end.
template <typename Struct>
void writeDefaults(Struct* options, Struct defaults, size_t size) {
  if (options == nullptr || size < sizeof defaults.size) return;
  const size_t known = size < sizeof defaults ? size : sizeof defaults;
  defaults.size = known;
  memcpy(static_cast<void*>(options), &defaults, known);
}

// The struct that a caller passes in, read as this version knows it: fields beyond the caller's size
// keep their defaults (from `init`), and a size below the first version's is refused.
template <typename Struct>
Struct readStruct(const Struct* given, void (*init)(Struct*, size_t), size_t firstVersionSize, const char* function,
                  const char* what) {
  Struct value;
  init(&value, sizeof value);
  if (given == nullptr) return value;
  if (given->size < firstVersionSize) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": " + what + "->size is " + std::to_string(given->size) +
                                           ", below the " + std::to_string(firstVersionSize) + " bytes of its first version");
  }
  memcpy(&value, given, given->size < sizeof value ? given->size : sizeof value);
  value.size = sizeof value;
  return value;
}

// Checks that a result struct can be written, before any work.
template <typename Struct>
void requireResult(const Struct* result, size_t firstVersionSize, const char* function, const char* what) {
  requirePointer(result, function, what);
  if (result->size < firstVersionSize) {
    fail(TOLVM_ERROR_INVALID_ARGUMENT, std::string(function) + ": " + what + "->size is " + std::to_string(result->size) +
                                           ", below the " + std::to_string(firstVersionSize) + " bytes of its first version");
  }
}

// Writes a result as far as the caller's struct reaches, keeping the caller's size.
template <typename Struct>
void writeStruct(Struct* result, const Struct& value) {
  const size_t size = result->size;
  memcpy(result, &value, size < sizeof value ? size : sizeof value);
  result->size = size;
}

}  // namespace tolvuxu::measure::internal

#endif  // TOLVUXU_MEASURE_FRAME_BOUNDARY_H
