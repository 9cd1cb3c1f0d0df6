// Floating-point mode (to be filled in).
#include "validation.h"

namespace tolvux::internal::validation {

Section floatingPointMode() { return {"floating_point_mode", "Floating-point mode", {}}; }

}  // namespace tolvux::internal::validation
