// Status conventions (to be filled in).
#include "validation.h"

namespace tolvux::internal::validation {

Section statusConventions() { return {"status_conventions", "Status conventions", {}}; }

}  // namespace tolvux::internal::validation
