# Flags for every target of the project.
#
# Every floating-point operation must be rounded on its own: -ffp-contract=off keeps the compiler from
# fusing a*b+c into one multiply-add on targets that have it. Nothing here may enable -ffast-math or
# any of its parts (reassociation, reciprocals), which would change the library's results.
include_guard(GLOBAL)

set(CMAKE_C_STANDARD 11)
set(CMAKE_C_STANDARD_REQUIRED ON)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-ffp-contract=off -Wall -Wextra -Wpedantic -Wshadow)

option(TOLVUXU_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TOLVUXU_SANITIZE)
  # float-cast-overflow is not part of GCC's "undefined" group; the state levels rely on converting every double safely.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# mingw-w64's C99 printf family in place of the system's msvcrt one, whose %a and %g differ.
if(MINGW)
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
endif()
