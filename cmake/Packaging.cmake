# `cpack -G DEB` (or `make package`): one Debian package with the library,
# its headers, the CMake package, kelmshore.pc, the tool and its manual page.
set(CPACK_PACKAGE_NAME kelmshore)
set(CPACK_PACKAGE_VENDOR "Quarnel")
set(CPACK_PACKAGE_CONTACT "Quarnel <kelmshore@quarnel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Common services for the Veltrane Meridan desktop programs")
set(CPACK_PACKAGE_DESCRIPTION
  "The shared library of common services for the programs of Veltrane Meridan\n(processing log, recent models, text log, product folders, registry reads),\nits headers and CMake and pkg-config files, and the kelmshore tool.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
# The dependencies are read from what the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Let ldconfig know of the library when the package is installed with dpkg.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
