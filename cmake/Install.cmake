include(CMakePackageConfigHelpers)

install(TARGETS Kelmshore EXPORT KelmshoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kelmshore DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(WIN32)
  # The compiler's runtime DLLs, which the DLL needs beside it (Windows.cmake).
  install(FILES ${KELMSHORE_WINDOWS_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(_kelmshore_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kelmshore)
install(EXPORT KelmshoreTargets NAMESPACE Kelmshore:: DESTINATION ${_kelmshore_cmake_dir})
configure_package_config_file(cmake/KelmshoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelmshoreConfig.cmake
  INSTALL_DESTINATION ${_kelmshore_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelmshoreConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelmshoreConfig.cmake ${PROJECT_BINARY_DIR}/KelmshoreConfigVersion.cmake
  DESTINATION ${_kelmshore_cmake_dir})

# The .pc file finds its prefix from where it lies, so `cmake --install --prefix` works.
file(RELATIVE_PATH KELMSHORE_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" KELMSHORE_PC_TO_PREFIX "${KELMSHORE_PC_TO_PREFIX}")
configure_file(cmake/kelmshore.pc.in ${PROJECT_BINARY_DIR}/kelmshore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelmshore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
