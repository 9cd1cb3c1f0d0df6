// Results through sine and cosine (to be filled in).
#include "validation.h"

namespace tolvux::internal::validation {

Section trigonometricResults() { return {"trigonometric_results", "Results through sine and cosine", {}}; }

}  // namespace tolvux::internal::validation
