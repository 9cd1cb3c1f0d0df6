# Run by the test install_and_consume: installs BUILD_DIR into WORK_DIR/prefix, checks the installed
# files (with the tool, the NIST sets of NIST_DIR among them) and runs the installed tool's validate
# from the prefix, then builds the consumer in CONSUMER_DIR against that prefix through find_package and through
# pkg-config, and runs each build (through EMULATOR, when given), expecting the same lines from both: the
# C header's consumer and the C++ interface's, the latter built as C++17 and C++20 through the package,
# and the measurement library's consumers in C and in C++, through the component measure and through
# tolvuxu_measure.pc.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${ARGN}\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run("installing" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

if(WINDOWS)
  set(installed include/tolvuxu.h include/tolvuxu.hpp include/vexaru.h bin/tolvuxu.dll bin/vexaru.dll
                lib/libtolvuxu.dll.a lib/libvexaru.dll.a lib/tolvuxu.lib lib/vexaru.lib
                bin/tolvuxu_measure.dll lib/libtolvuxu_measure.dll.a lib/tolvuxu_measure.lib)
  # The consumer finds the DLLs on Wine's search path.
  set(run_environment WINEPATH=${prefix}/bin)
else()
  set(installed include/tolvuxu.h include/tolvuxu.hpp include/vexaru.h lib/libtolvuxu.so lib/libtolvuxu.so.18 lib/libtolvuxu.so.18.6.0
                lib/libvexaru.so.1 lib/libtolvuxu_measure.so lib/libtolvuxu_measure.so.1 lib/libtolvuxu_measure.so.1.0.0)
  set(run_environment LD_LIBRARY_PATH=${prefix}/lib)
endif()
list(APPEND installed lib/cmake/tolvuxu/tolvuxuConfig.cmake lib/cmake/tolvuxu/tolvuxuConfigVersion.cmake
                      lib/cmake/tolvuxu/tolvuxuMeasureTargets.cmake lib/pkgconfig/tolvuxu.pc lib/pkgconfig/vexaru.pc
                      lib/pkgconfig/tolvuxu_measure.pc include/tolvuxu_measure.h include/tolvuxu_measure.hpp
                      share/doc/tolvuxu/LICENSE)
if(TOOL)
  list(APPEND installed bin/tolvux${EXECUTABLE_SUFFIX} share/man/man1/tolvux.1)
  file(GLOB nist_sets RELATIVE ${NIST_DIR} ${NIST_DIR}/*.dat)
  if(NOT nist_sets)
    message(FATAL_ERROR "no NIST set in ${NIST_DIR}")
  endif()
  list(APPEND nist_sets README.md)
  foreach(set IN LISTS nist_sets)
    list(APPEND installed share/tolvuxu/nist/${set})
  endforeach()
endif()
foreach(file IN LISTS installed)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "${file} is not installed into ${prefix}")
  endif()
endforeach()
foreach(set IN LISTS nist_sets)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${NIST_DIR}/${set} ${prefix}/share/tolvuxu/nist/${set}
                  RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "share/tolvuxu/nist/${set} is not the copy of ${NIST_DIR}/${set}")
  endif()
endforeach()

# The installed tool validates the library it loads from the prefix, with the NIST sets it finds
# beside its own folder: run from another folder, with no search path set.
if(TOOL)
  file(MAKE_DIRECTORY ${WORK_DIR}/elsewhere)
  execute_process(COMMAND ${EMULATOR} ${prefix}/bin/tolvux${EXECUTABLE_SUFFIX} validate
                  WORKING_DIRECTORY ${WORK_DIR}/elsewhere RESULT_VARIABLE result OUTPUT_VARIABLE record
                  ERROR_VARIABLE record)
  string(REPLACE "\r\n" "\n" record "${record}")
  if(NOT result EQUAL 0 OR NOT record MATCHES "\nPASSED: [0-9]+ checks, [0-9]+ passed, 0 failed\n$")
    message(FATAL_ERROR "the installed tolvux validate failed (${result}):\n${record}")
  endif()
  if(NOT record MATCHES "\n  pass  Norris: linearFitCoefFor ")
    message(FATAL_ERROR "the installed tolvux validate did not check the NIST sets:\n${record}")
  endif()
endif()

# Every package file names the licence.
foreach(file lib/pkgconfig/tolvuxu.pc lib/pkgconfig/vexaru.pc lib/pkgconfig/tolvuxu_measure.pc
             lib/cmake/tolvuxu/tolvuxuConfig.cmake)
  file(STRINGS ${prefix}/${file} licence REGEX "^(License: BSD-3-Clause|set\\(tolvuxu_LICENSE \"BSD-3-Clause\"\\))$")
  if(NOT licence)
    message(FATAL_ERROR "${file} does not name the licence BSD-3-Clause")
  endif()
endforeach()

set(expected_c_header "tolvuxu 18.6.0f0: mean 0.25, status 0\n")
set(expected_cpp_interface
    "tolvuxu 18.6.0f0 from C++: mean 1, 9 results as the C calls' bits, 6 samples to transform refused with kStatusInvalidCount\n")
set(expected_measure_c
    "tolvuxu measure 1.0.0: bin 3 of 8 at 375, TOLVM_ERROR_REFUSED, kStatusInvalidCount (-50008): a count argument is out of its range\n")
set(expected_measure_cpp
    "tolvuxu measure 1.0.0 from C++: peak at 250, 6 samples refused with TOLVM_ERROR_REFUSED, kStatusInvalidCount (-50008): a count argument is out of its range\n")
function(expect_consumer_output program expected)
  run("running ${program}" ${CMAKE_COMMAND} -E env ${run_environment} ${EMULATOR} ${program})
  string(REPLACE "\r\n" "\n" output "${output}")
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "${program} printed\n${output}instead of\n${expected}")
  endif()
endfunction()

# find_package, as a CMake user writes it. A cross build's toolchain file searches the target's root
# alone, so there the package folder is named directly.
set(configure_options -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
if(TOOLCHAIN_FILE)
  list(APPEND configure_options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE} -Dtolvuxu_DIR=${prefix}/lib/cmake/tolvuxu)
endif()
run("configuring the find_package consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/find_package
    ${configure_options})
run("building the find_package consumer" ${CMAKE_COMMAND} --build ${WORK_DIR}/find_package)
expect_consumer_output(${WORK_DIR}/find_package/consumer${EXECUTABLE_SUFFIX} "${expected_c_header}")
foreach(standard 17 20)
  expect_consumer_output(${WORK_DIR}/find_package/cpp_consumer_cxx${standard}${EXECUTABLE_SUFFIX} "${expected_cpp_interface}")
endforeach()
expect_consumer_output(${WORK_DIR}/find_package/measure_consumer${EXECUTABLE_SUFFIX} "${expected_measure_c}")
expect_consumer_output(${WORK_DIR}/find_package/measure_cpp_consumer${EXECUTABLE_SUFFIX} "${expected_measure_cpp}")

# pkg-config, as a hand-written build uses it, seeing the installed prefix's files alone.
set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
run("pkg-config" ${PKG_CONFIG} --cflags --libs tolvuxu)
separate_arguments(flags UNIX_COMMAND "${output}")
if(WINDOWS)
  # The GCC runtime, libstdc++ and the winpthread that libstdc++ of the posix thread flavour calls linked
  # in, so that the program needs no DLL but Windows' own and the two installed.
  set(link_flags -static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread
                 -Wl,--no-whole-archive,-Bdynamic)
endif()
file(MAKE_DIRECTORY ${WORK_DIR}/pkg-config)
run("building the pkg-config consumer" ${CXX_COMPILER} ${CONSUMER_DIR}/consumer.cpp ${flags} ${link_flags}
    -o ${WORK_DIR}/pkg-config/consumer${EXECUTABLE_SUFFIX})
expect_consumer_output(${WORK_DIR}/pkg-config/consumer${EXECUTABLE_SUFFIX} "${expected_c_header}")
run("building the pkg-config C++ consumer" ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wconversion -Werror
    ${CONSUMER_DIR}/cpp_consumer.cpp ${flags} ${link_flags} -o ${WORK_DIR}/pkg-config/cpp_consumer${EXECUTABLE_SUFFIX})
expect_consumer_output(${WORK_DIR}/pkg-config/cpp_consumer${EXECUTABLE_SUFFIX} "${expected_cpp_interface}")

run("pkg-config" ${PKG_CONFIG} --cflags --libs tolvuxu_measure)
separate_arguments(measure_flags UNIX_COMMAND "${output}")
run("building the pkg-config measurement consumer" ${C_COMPILER} -std=c11 -Wall -Wextra -Werror
    ${CONSUMER_DIR}/measure_consumer.c ${measure_flags} ${link_flags} -o ${WORK_DIR}/pkg-config/measure_consumer${EXECUTABLE_SUFFIX})
expect_consumer_output(${WORK_DIR}/pkg-config/measure_consumer${EXECUTABLE_SUFFIX} "${expected_measure_c}")
run("building the pkg-config measurement C++ consumer" ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Wconversion -Werror
    ${CONSUMER_DIR}/measure_cpp_consumer.cpp ${measure_flags} ${link_flags}
    -o ${WORK_DIR}/pkg-config/measure_cpp_consumer${EXECUTABLE_SUFFIX})
expect_consumer_output(${WORK_DIR}/pkg-config/measure_cpp_consumer${EXECUTABLE_SUFFIX} "${expected_measure_cpp}")
