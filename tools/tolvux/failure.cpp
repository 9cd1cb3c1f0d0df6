/*
 * Sorts the measurement library's error codes into exit statuses; a code without its own case is
 * bad input.
 */
#include "failure.h"

namespace tolvux::internal {

ExitStatus exitStatusFor(tolvm_error code) {
  switch (code) {
    case TOLVM_ERROR_REFUSED:
      return kExitRefused;
    case TOLVM_ERROR_INVALID_ARGUMENT:
      return kExitUsage;
    default:
      return kExitBadInput;
  }
}

}  // namespace tolvux::internal
