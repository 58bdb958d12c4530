# What `cmake --install` lays out, by component:
#   runtime     the library (Linux: libaxi.so.MAJOR.MINOR.PATCH with its SONAME; Windows: axi.dll)
#   development the header, the import library (Windows), axi.pc and the CMake package axi::axi
#   simdriver   the simulated driver (vxdaapi64, VXMEM64) with its control header vxsim.h (and
#               the driver API header it includes); leave it out where a real driver is
#               installed, which then stands in its place under the same names
#   tool        the axi command-line tool
# Installed Linux programs and libraries find their neighbours through $ORIGIN, so the tree
# can be moved as a whole.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(AXI_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/axi)

if(NOT WIN32)
  file(RELATIVE_PATH AXI_LIB_TO_BIN /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(axi vxdaapi64 VXMEM64 PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(TARGET axi_tool)
    set_target_properties(axi_tool PROPERTIES INSTALL_RPATH "$ORIGIN/${AXI_LIB_TO_BIN}")
  endif()
endif()

install(TARGETS axi EXPORT axiTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/axi/axi.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/axi COMPONENT development)

# The simulated driver: no import libraries, nothing links against it but the library.
install(TARGETS vxdaapi64 VXMEM64
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simdriver
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT simdriver
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT simdriver EXCLUDE_FROM_ALL)
# Its control interface, so C tests can script the simulated board (link -lvxdaapi64).
install(FILES ${CMAKE_SOURCE_DIR}/sim/control/vxsim.h ${CMAKE_SOURCE_DIR}/src/driver/vxdaapi.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT simdriver)

if(TARGET axi_tool)
  install(TARGETS axi_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
endif()

# CMake package: axi::axi with its version file.
install(EXPORT axiTargets NAMESPACE axi:: DESTINATION ${AXI_CMAKE_PACKAGE_DIR}
        COMPONENT development)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/package/axiConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/package/axiConfig.cmake
                              INSTALL_DESTINATION ${AXI_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/axiConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/axiConfig.cmake
              ${CMAKE_BINARY_DIR}/package/axiConfigVersion.cmake
        DESTINATION ${AXI_CMAKE_PACKAGE_DIR} COMPONENT development)

# pkg-config: the prefix is found from the .pc file's own folder, so a moved tree still works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "axi.pc needs CMAKE_INSTALL_LIBDIR relative to the prefix")
endif()
file(RELATIVE_PATH AXI_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package/axi.pc.in ${CMAKE_BINARY_DIR}/package/axi.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/axi.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
