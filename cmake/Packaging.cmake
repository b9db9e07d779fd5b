# `make package`: the Debian packages, split as Debian splits a library, from
# the package preset (prefix /usr, so the library lands in the multiarch
# folder):
#   libkelmshore1     the shared library, and the registry store's folder
#   libkelmshore-dev  the headers, the .so link, the CMake package, kelmshore.pc
#   kelmshore-tools   the kelmshore tool and its manual page
# Each holds its copyright and changelog; binaries are stripped, and their
# debug symbols are kept apart in build/package/debug-symbols/ (by build id,
# as /usr/lib/debug/.build-id/ holds them).
set(CPACK_PACKAGE_NAME kelmshore)
set(CPACK_PACKAGE_VENDOR "Quarnel")
set(CPACK_PACKAGE_CONTACT "Quarnel <kelmshore@quarnel.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quarnel.example/kelmshore")
# The dependencies are read from what the binaries link; dev and tools need
# the runtime package of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tool's library is the one built here, not yet any package's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libkelmshore1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_MULTIARCH same)
# A shlibs file (only the runtime package holds a shared object), and the
# ldconfig trigger that goes with it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "common services for the Veltrane Meridan desktop programs\nThe shared library of common services for the programs of Veltrane Meridan:\nthe processing log, the recent models lists, the text log, the product\nfolders, and registry reads that detect the companion product.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkelmshore-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_MULTIARCH same)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "common services for the Veltrane Meridan programs (development files)\nThe headers of the Kelmshore library, its CMake package (find_package\nKelmshore) and its pkg-config file, for building the product's programs.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME kelmshore-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "shows what the Kelmshore library keeps on a machine\nThe kelmshore tool shows the product's folders, the recent models lists,\nthe processing logs with their reports, and the registry entries the\nlibrary reads, through the library itself.")

include(CPack)

# Every package's copyright and changelog, under its own name.
if(KELMSHORE_DEBIAN_PACKAGE)
  include(cmake/DebugSymbols.cmake)
  kelmshore_keep_debug_symbols(Kelmshore)
  set(_kelmshore_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${_kelmshore_changelog}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${_kelmshore_changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    VERBATIM)
  add_custom_target(kelmshore_changelog ALL DEPENDS ${_kelmshore_changelog})
  foreach(component runtime dev tools)
    string(TOUPPER ${component} _upper)
    install(FILES cmake/debian/copyright ${_kelmshore_changelog}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${_upper}_PACKAGE_NAME}
      COMPONENT ${component})
  endforeach()
  install(FILES cmake/debian/libkelmshore1.lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME libkelmshore1 COMPONENT runtime)
  # The registry store's folder, where installers drop their .reg files.
  install(DIRECTORY DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/kelmshore/registry.d COMPONENT runtime)
endif()
