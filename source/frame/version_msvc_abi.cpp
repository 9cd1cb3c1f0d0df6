// The two version queries in the form the Windows module exports them: Microsoft's x64 convention
// returns a class with a constructor of its own through the caller's storage, whose address comes
// first and goes back in RAX. Compiled by mingw-w64, whose own convention returns the class in EAX.
#include <stdint.h>
#include <vexaru.h>

#include <new>

#include "tolvuxu.h"

namespace nTOLVUX100::nMsvcAbi {

tSSVersion* getCurrentVersion(tSSVersion* result, int32_t& status) {
  return new (result) tSSVersion(nTOLVUX100::getCurrentVersion(status));
}

tSSVersion* getOldestCompatibleVersion(tSSVersion* result, int32_t& status) {
  return new (result) tSSVersion(nTOLVUX100::getOldestCompatibleVersion(status));
}

}  // namespace nTOLVUX100::nMsvcAbi
