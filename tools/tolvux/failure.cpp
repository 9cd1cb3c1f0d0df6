#include "failure.h"

namespace tolvux::internal {

}  // namespace tolvux::internal
