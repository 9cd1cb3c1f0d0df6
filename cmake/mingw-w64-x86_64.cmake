# Cross-builds the 64-bit Windows modules and test programs with Debian's mingw-w64 (packages
# g++-mingw-w64-x86-64 and mingw-w64). The posix thread flavour of the compilers provides std::mutex
# and std::thread. Every program and module links the GCC runtime, libstdc++ and winpthread
# statically, so that it needs no DLL beyond the system's and the project's own; test programs run
# through Wine. The linker writes no time into the PE headers, so that a build stamped with
# SOURCE_DATE_EPOCH comes out the same every time.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(tolvuxu_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${tolvuxu_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${tolvuxu_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${tolvuxu_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${tolvuxu_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

find_program(tolvuxu_wine wine)
if(tolvuxu_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${tolvuxu_wine})
endif()

# pkg-config sees the target's packages only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
