#include "library_calls.h"

#include <string_view>

#include "tolvuxu.h"

namespace tolvux::internal {

std::string describeStatus(int32_t status) {
  const std::string_view name = tolvuxuStatusName(status);
  if (name.empty()) return "status " + std::to_string(status);
  return std::string(name) + " (" + std::to_string(status) + "): " + tolvuxuStatusMeaning(status);
}

Failure refusal(const tolvuxu::Error& error, const std::string& where, const std::string& what) {
  return Failure(kExitRefused, where + ": " + error.function() + " refused " + what + " with " + describeStatus(error.code()));
}

Failure tooLong(const std::length_error& error, const std::string& where) {
  return Failure(kExitBadInput, where + ": " + error.what());
}

Failure measureFailure(const tolvuxu::measure::Error& error, const std::string& where) {
  ExitStatus status = kExitBadInput;  // bad input, no memory, an input this build cannot read
  if (error.code() == TOLVM_ERROR_REFUSED) status = kExitRefused;
  if (error.code() == TOLVM_ERROR_INVALID_ARGUMENT) status = kExitUsage;
  return Failure(status, where + ": " + error.what());
}

}  // namespace tolvux::internal
