# A module's export table, one rule for the core and the measurement library: on Windows its .def
# file, with the import libraries made from the built DLL (ImportLibraries.cmake) and no "lib"
# prefix; on ELF its version script. The module relinks when its table changes, and links with
# --no-undefined (but under the sanitizers, whose runtime the executables bring).
include_guard(GLOBAL)

function(tolvuxu_pin_exports target definition_file version_script)
  if(WIN32)
    set_target_properties(${target} PROPERTIES PREFIX "")
    set(table ${definition_file})
    target_sources(${target} PRIVATE ${table})
    include(ImportLibraries)
    tolvuxu_add_import_libraries(${target} ${table})
  else()
    set(table ${version_script})
    target_link_options(${target} PRIVATE -Wl,--version-script=${table})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${table})
  if(NOT TOLVUXU_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
