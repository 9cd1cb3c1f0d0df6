/* The version of this build, in the forms the module shows it: the fields of its version code and
   its text. Plain macros, because the resource compiler reads this file as well as the C++ sources. */
#ifndef TOLVUXU_FRAME_VERSION_IDENTITY_H
#define TOLVUXU_FRAME_VERSION_IDENTITY_H

/* Code 0x1260C000: major 18 (top 8 bits), minor 6 and update 0 (4 bits each), and the low 16 bits
   0xC000, final stage, build 0, which the text writes "f0". */
#define TOLVUXU_VERSION_MAJOR 18
#define TOLVUXU_VERSION_MINOR 6
#define TOLVUXU_VERSION_UPDATE 0
#define TOLVUXU_VERSION_STAGE_AND_BUILD 0xC000
#define TOLVUXU_VERSION_TEXT "18.6.0f0"

/* The oldest version whose callers this build still serves. */
#define TOLVUXU_OLDEST_COMPATIBLE_VERSION_CODE 0x01004000

#endif /* TOLVUXU_FRAME_VERSION_IDENTITY_H */
