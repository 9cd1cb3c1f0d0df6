// The platform's header compiled as the platform library built by MSVC compiles it: the compiler
// records an export for every member of its exported classes, defined here or inline.
#define VEXARU_BUILDING
#include <vexaru.h>

void tSSVersion::toString(char* text) const { text[0] = '\0'; }
