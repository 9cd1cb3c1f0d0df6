#include "library_calls.h"

namespace tolvux::internal {

Failure refusal(const tolvuxu::Error& error, const std::string& where, const std::string& what) {
  // Storage that the C++ layer could not have for a result: "where: nTOLVUX100_hanning for 2^30 samples:
  // cannot allocate ... for the copy of the samples".
  if (error.detail()[0] != '\0') return Failure(kExitBadInput, where + ": " + error.function() + " for " + what + ": " + error.detail());
  return Failure(kExitRefused, where + ": " + error.function() + " refused " + what + " with " + tolvuxu::measure::describeStatus(error.code()));
}

Failure tooLong(const std::length_error& error, const std::string& where) {
  return Failure(kExitBadInput, where + ": " + error.what());
}

Failure measureFailure(const tolvuxu::measure::Error& error, const std::string& where) {
  return Failure(exitStatusFor(error.code()), where + ": " + error.what());
}

}  // namespace tolvux::internal
