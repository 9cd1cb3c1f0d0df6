# What `cmake --install` puts into the prefix: the module and the platform stand-in it loads, and the
# measurement library above them (shared objects with their SONAME links on ELF systems; on Windows
# the DLLs in bin/ and their import libraries in lib/, mingw-w64's and MSVC's), their headers for C
# and for C++, and the package files through which a consumer finds them: a CMake package
# (find_package(tolvuxu), targets tolvuxu::tolvuxu and tolvuxu::vexaru, and with COMPONENTS measure
# tolvuxu::measure) and pkg-config files (tolvuxu.pc, vexaru.pc, tolvuxu_measure.pc). Every file
# refers to the others relative to its own place, so the installed tree may be moved or installed
# with --prefix.
include_guard(GLOBAL)
include(CMakePackageConfigHelpers)

set(tolvuxu_cmake_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/tolvuxu)
set(tolvuxu_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS tolvuxu vexaru EXPORT tolvuxuTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The measurement library in an export set of its own, the package's optional component measure.
install(TARGETS tolvuxu_measure EXPORT tolvuxuMeasureTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  foreach(tolvuxu_module tolvuxu vexaru tolvuxu_measure)
    get_target_property(tolvuxu_msvc_import_library ${tolvuxu_module} TOLVUXU_MSVC_IMPORT_LIBRARY)
    install(FILES ${tolvuxu_msvc_import_library} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endforeach()
endif()
install(FILES ${PROJECT_SOURCE_DIR}/platform/include/vexaru.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT tolvuxuTargets NAMESPACE tolvuxu:: DESTINATION ${tolvuxu_cmake_package_dir})
install(EXPORT tolvuxuMeasureTargets NAMESPACE tolvuxu:: DESTINATION ${tolvuxu_cmake_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tolvuxuConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/tolvuxuConfig.cmake
                              INSTALL_DESTINATION ${tolvuxu_cmake_package_dir})
# The SONAME carries the major version, so only a package of the same major version will do.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/tolvuxuConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/tolvuxuConfig.cmake ${PROJECT_BINARY_DIR}/package/tolvuxuConfigVersion.cmake
        DESTINATION ${tolvuxu_cmake_package_dir})

# pkg-config's ${pcfiledir} is the folder of the .pc file; the prefix is found from there, unless the
# folders were configured as absolute paths.
file(RELATIVE_PATH tolvuxu_pkgconfig_prefix /prefix/${tolvuxu_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" tolvuxu_pkgconfig_prefix "${tolvuxu_pkgconfig_prefix}")
set(tolvuxu_pkgconfig_prefix "\${pcfiledir}/${tolvuxu_pkgconfig_prefix}")
foreach(tolvuxu_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${tolvuxu_dir}}")
    set(tolvuxu_pkgconfig_${tolvuxu_dir} "${CMAKE_INSTALL_${tolvuxu_dir}}")
  else()
    set(tolvuxu_pkgconfig_${tolvuxu_dir} "\${prefix}/${CMAKE_INSTALL_${tolvuxu_dir}}")
  endif()
endforeach()
get_target_property(vexaru_VERSION vexaru VERSION)
get_target_property(tolvuxu_measure_VERSION tolvuxu_measure VERSION)
foreach(tolvuxu_pkgconfig_file tolvuxu.pc vexaru.pc tolvuxu_measure.pc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${tolvuxu_pkgconfig_file}.in
                 ${PROJECT_BINARY_DIR}/package/${tolvuxu_pkgconfig_file} @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${tolvuxu_pkgconfig_file} DESTINATION ${tolvuxu_pkgconfig_dir})
endforeach()
