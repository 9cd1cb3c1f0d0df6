#include "library_calls.h"

#include <limits>

#include "failure.h"
#include "tolvuxu.h"

namespace tolvux::internal {
namespace {

struct StatusName {
  int32_t code;
  const char* name;
  const char* meaning;
};

// The header's codes with its own words for them.
constexpr StatusName kStatusNames[] = {
    {kStatusBadVersionRange, "kStatusBadVersionRange", "the desired version range is inverted"},
    {kStatusNullArgument, "kStatusNullArgument", "a required pointer argument is null"},
    {kStatusInvalidCount, "kStatusInvalidCount", "a count argument is out of its range"},
    {kStatusFlatSignal, "kStatusFlatSignal", "the samples have no spread"},
    {kStatusLibraryTooOld, "kStatusLibraryTooOld", "the caller's oldest acceptable version is newer than this library"},
    {kStatusLibraryTooNew, "kStatusLibraryTooNew",
     "the caller's newest acceptable version predates this library's oldest compatible one"},
    {kStatusOutOfMemory, "kStatusOutOfMemory", "scratch storage could not be allocated"},
};

template <typename Count>
Count countFor(const Series& series) {
  constexpr uint64_t kLargest = std::numeric_limits<Count>::max();
  if (series.values.size() > kLargest) {
    throw Failure(kExitBadInput, series.where() + ": " + std::to_string(series.values.size()) +
                                     " numbers, more than the library's count takes (" + std::to_string(kLargest) +
                                     ")");
  }
  return static_cast<Count>(series.values.size());
}

}  // namespace

std::string describeStatus(int32_t status) {
  for (const StatusName& known : kStatusNames) {
    if (known.code == status) return std::string(known.name) + " (" + std::to_string(status) + "): " + known.meaning;
  }
  return "status " + std::to_string(status);
}

void requireSuccess(int32_t status, const std::string& where, std::string_view routine, const std::string& what) {
  if (status < 0) {
    throw Failure(kExitRefused, where + ": " + std::string(routine) + " refused " + what + " with " + describeStatus(status));
  }
}

int32_t signedCount(const Series& series) { return countFor<int32_t>(series); }
uint32_t unsignedCount(const Series& series) { return countFor<uint32_t>(series); }

}  // namespace tolvux::internal
