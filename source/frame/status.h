// The status-word rules that every entry point of the library follows.
//
// A status-chained entry point calls isFailed() first and returns when it holds; a failed argument
// check stores its code by rejectArguments() (plain assignment: the status is known not to be negative
// there) and returns; a failure after the checks goes through reportFailure(), which keeps an earlier error,
// so the first error wins. Success writes nothing, so a caller's positive status survives.
#ifndef TOLVUXU_FRAME_STATUS_H
#define TOLVUXU_FRAME_STATUS_H

#include <stdint.h>

#include "tolvuxu.h"

namespace tolvuxu::internal {

inline bool isFailed(const int32_t* status) { return *status < 0; }

inline void rejectArguments(int32_t* status, int32_t code) { *status = code; }

inline void reportFailure(int32_t* status, int32_t code) {
  if (*status >= 0) *status = code;
}

// The plain flavour of an entry point: the status-chained twin with a fresh status of 0, whose final
// value is returned for the one plain entry point that reports it.
template <typename StatusChained, typename... Arguments>
inline int32_t callWithFreshStatus(StatusChained statusChained, Arguments... arguments) {
  int32_t status = 0;
  statusChained(arguments..., &status);
  return status;
}

}  // namespace tolvuxu::internal

#endif  // TOLVUXU_FRAME_STATUS_H
