// NIST StRD accuracy (to be filled in).
#include "validation.h"

namespace tolvux::internal::validation {

Section nistAccuracy(const Settings& /*settings*/) { return {"nist_accuracy", "NIST StRD accuracy", {}}; }

}  // namespace tolvux::internal::validation
