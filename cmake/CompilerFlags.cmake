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

# An optimised build unless asked otherwise; a project that includes this one keeps its own choice.
if(PROJECT_IS_TOP_LEVEL AND NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-ffp-contract=off -Wall -Wextra -Wpedantic -Wshadow)

# OFF; ON for AddressSanitizer and UndefinedBehaviorSanitizer; thread for ThreadSanitizer.
set(TOLVUXU_SANITIZE OFF CACHE STRING "Sanitizers to build with: OFF, ON (address and undefined) or thread")
set_property(CACHE TOLVUXU_SANITIZE PROPERTY STRINGS OFF ON thread)
if(TOLVUXU_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(TOLVUXU_SANITIZE)
  # float-cast-overflow is not part of GCC's "undefined" group; the state levels rely on converting every double safely.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# The libFuzzer harnesses (clang only, together with TOLVUXU_SANITIZE=ON): every object is instrumented
# for coverage, and only the harnesses link the fuzzer's driver.
option(TOLVUXU_FUZZ "Build the libFuzzer harnesses of tests/fuzz (clang)" OFF)
if(TOLVUXU_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVUXU_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Optimisation in place of the build type's, for builds that compare the library's results across
# optimisation levels: given after the build type's flags, so the compiler takes these. The rounding
# rules above hold at every level.
set(TOLVUXU_OPTIMIZATION_FLAGS "" CACHE STRING "Optimisation flags in place of the build type's, e.g. -O0 or \"-O3 -march=native\"")
if(TOLVUXU_OPTIMIZATION_FLAGS)
  separate_arguments(tolvuxu_optimization_flags UNIX_COMMAND "${TOLVUXU_OPTIMIZATION_FLAGS}")
  add_compile_options(${tolvuxu_optimization_flags})
endif()

# mingw-w64's C99 printf family in place of the system's msvcrt one, whose %a and %g differ.
if(MINGW)
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
endif()
