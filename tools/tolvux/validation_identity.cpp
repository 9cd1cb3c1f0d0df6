// The identification of a validation record: what was checked, and on what.
#include "tolvuxu.hpp"
#include "validation.h"

namespace tolvux::internal::validation {

std::vector<Item> identification() {
  return {
      {"tool", "tool", "tolvux " TOLVUX_VERSION},
      {"version", "library version", tolvuxu::version().text()},
      {"oldest_compatible", "oldest compatible", tolvuxu::oldestCompatibleVersion().text()},
  };
}

}  // namespace tolvux::internal::validation
