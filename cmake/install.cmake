# How the project installs as a Debian-style C library: the versioned module, its C header,
# pkg-config and CMake package files, the host program (its demo generator in libexec) and
# the README; and the .deb CPack builds from the same rules (scripts/package).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(preembarque_module PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME preembarque)
add_library(preembarque::preembarque ALIAS preembarque_module)

install(TARGETS preembarque_module EXPORT preembarqueTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/src/module/preembarque.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS preembarque_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The host program's demo-db runs it; nobody else does.
install(TARGETS preembarque_demodb RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .pc file finds its prefix from where it lies, so a tree installed under DESTDIR
# or unpacked from the .deb elsewhere builds as well as the one under the prefix.
set(PE_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PE_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${PE_PKGCONFIG_DIR} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" PE_PC_TO_PREFIX "${PE_PC_TO_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/preembarque.pc.in ${CMAKE_BINARY_DIR}/preembarque.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/preembarque.pc DESTINATION ${PE_PKGCONFIG_DIR})

set(PE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/preembarque)
install(EXPORT preembarqueTargets NAMESPACE preembarque:: DESTINATION ${PE_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/preembarqueConfig.cmake.in
  ${CMAKE_BINARY_DIR}/preembarqueConfig.cmake INSTALL_DESTINATION ${PE_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/preembarqueConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/preembarqueConfig.cmake ${CMAKE_BINARY_DIR}/preembarqueConfigVersion.cmake
  DESTINATION ${PE_CMAKE_DIR})

# One .deb: the library, its header and package files, the programs. Qt loads the SQLite
# driver plugin, the module loads libcups and libxlsxwriter on first use and finds its
# fonts at run time, so shlibdeps cannot see them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME preembarque)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Pre-shipment control report module of a meat-packing plant")
set(CPACK_PACKAGE_CONTACT "preembarque maintainers <preembarque@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libcups2, libxlsxwriter4, fontconfig, fonts-liberation | fonts-dejavu-core")
include(CPack)
