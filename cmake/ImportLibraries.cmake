# The import libraries of a Windows module: mingw-w64's lib<name>.dll.a for callers built by GCC and
# MSVC's <name>.lib for callers built by MSVC (or by clang for its ABI). Both are made from the names
# that the built DLL exports, so that neither can disagree with its export table: GNU dlltool makes
# the first, in place of the linker's, and llvm-dlltool the second. An export that the module's .def
# file defines as a C++ function of GCC's (`exported = _Z...`) is imported under that GCC name by
# callers built by GCC, so their import library maps that name onto the export (dlltool's
# `name == exported`); the linker's own would carry the exported name only.
#
# Included, it defines tolvuxu_add_import_libraries(target definition_file); run with -P, it makes the
# two libraries of one module: DLL, DEF, MINGW_LIBRARY, MSVC_LIBRARY, and the tools READOBJ,
# GNU_DLLTOOL and LLVM_DLLTOOL.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  string(REGEX MATCHALL "\n  Name: [^\n]+" exports "${listing}")
  if(NOT result EQUAL 0 OR NOT exports)
    message(FATAL_ERROR "${READOBJ} read no exports from ${DLL}")
  endif()

  file(STRINGS ${DEF} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ";.*" "" line "${line}")
    if(line MATCHES "^[ \t]*([^ \t=]+)[ \t]*=[ \t]*([^ \t=]+)")
      set(internal_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
    if(line MATCHES "^[ \t]*([^ \t=]+).*[ \t]DATA[ \t]*$")
      set(data_${CMAKE_MATCH_1} " DATA")
    endif()
  endforeach()

  get_filename_component(module ${DLL} NAME)
  set(mingw_definition "LIBRARY ${module}\nEXPORTS\n")
  set(msvc_definition "LIBRARY ${module}\nEXPORTS\n")
  foreach(name IN LISTS exports)
    string(REPLACE "\n  Name: " "" name "${name}")
    if(DEFINED internal_${name} AND internal_${name} MATCHES "^_Z")
      string(APPEND mingw_definition "  ${internal_${name}} == ${name}${data_${name}}\n")
    else()
      string(APPEND mingw_definition "  ${name}${data_${name}}\n")
    endif()
    string(APPEND msvc_definition "  ${name}${data_${name}}\n")
  endforeach()
  file(WRITE ${MINGW_LIBRARY}.def "${mingw_definition}")
  file(WRITE ${MSVC_LIBRARY}.def "${msvc_definition}")

  execute_process(COMMAND ${GNU_DLLTOOL} -D ${module} -d ${MINGW_LIBRARY}.def -l ${MINGW_LIBRARY} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${GNU_DLLTOOL} could not make ${MINGW_LIBRARY}")
  endif()
  execute_process(COMMAND ${LLVM_DLLTOOL} -m i386:x86-64 -D ${module} -d ${MSVC_LIBRARY}.def -l ${MSVC_LIBRARY}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LLVM_DLLTOOL} could not make ${MSVC_LIBRARY}")
  endif()
  return()
endif()

include_guard(GLOBAL)
find_program(TOLVUXU_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14
             DOC "llvm-dlltool, which makes the MSVC-style import libraries (Debian package llvm)")
find_program(TOLVUXU_LLVM_READOBJ NAMES llvm-readobj llvm-readobj-14
             DOC "llvm-readobj, which reads a DLL's export table (Debian package llvm)")
if(NOT TOLVUXU_LLVM_DLLTOOL OR NOT TOLVUXU_LLVM_READOBJ OR NOT CMAKE_DLLTOOL)
  message(FATAL_ERROR "The Windows build makes its import libraries with mingw-w64's dlltool, llvm-dlltool and "
                      "llvm-readobj: install Debian's binutils-mingw-w64-x86-64 and llvm packages")
endif()

# After every link of the DLL: its mingw-w64 import library remade and <OUTPUT_NAME>.lib beside it.
function(tolvuxu_add_import_libraries target definition_file)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(msvc_library $<TARGET_LINKER_FILE_DIR:${target}>/${output_name}.lib)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -DDLL=$<TARGET_FILE:${target}> -DDEF=${definition_file}
                             -DMINGW_LIBRARY=$<TARGET_LINKER_FILE:${target}> -DMSVC_LIBRARY=${msvc_library}
                             -DREADOBJ=${TOLVUXU_LLVM_READOBJ} -DGNU_DLLTOOL=${CMAKE_DLLTOOL}
                             -DLLVM_DLLTOOL=${TOLVUXU_LLVM_DLLTOOL} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     VERBATIM)
  set_property(TARGET ${target} PROPERTY TOLVUXU_MSVC_IMPORT_LIBRARY ${msvc_library})
endfunction()
