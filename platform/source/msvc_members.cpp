// tSSVersion's members for callers built by MSVC, which a platform library built by that compiler
// exports and such a caller imports whenever it does not inline them (without optimisation, always).
// Microsoft's x64 convention returns `this` from a constructor and a reference from an assignment in
// RAX; GCC's constructors return nothing, and GCC emits no inline member out of line, so each member
// has its own function here. The export table gives them Microsoft's names.
#include <stdint.h>

#include <new>

#include "vexaru.h"

extern "C" {

tSSVersion* vexaruMsvcVersionDefault(tSSVersion* self) { return new (self) tSSVersion(); }

tSSVersion* vexaruMsvcVersionFromCode(tSSVersion* self, uint32_t code) { return new (self) tSSVersion(code); }

uint32_t vexaruMsvcVersionGetCode(const tSSVersion* self) { return self->getCode(); }

void vexaruMsvcVersionSetCode(tSSVersion* self, uint32_t code) { self->setCode(code); }

tSSVersion* vexaruMsvcVersionAssign(tSSVersion* self, const tSSVersion* other) { return &(*self = *other); }

// The class has no move of its own, so moving is copying.
tSSVersion* vexaruMsvcVersionMoveAssign(tSSVersion* self, tSSVersion* other) { return &(*self = *other); }

extern const int vexaruMsvcVersionTextSize = tSSVersion::kTextSize;

}  // extern "C"
