include(CMakePackageConfigHelpers)

# The headers need C++17: programs that link the target get at least that,
# and keep a later standard they ask for (kelmshore.pc leaves it to them).
target_compile_features(Kelmshore INTERFACE cxx_std_17)

# Components, for the Debian packages: runtime (the library), dev (what
# building against it needs) and tools (tools/kelmshore).
install(TARGETS Kelmshore EXPORT KelmshoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/kelmshore DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
if(WIN32)
  # The compiler's runtime DLLs, which the DLL needs beside it (Windows.cmake).
  install(FILES ${KELMSHORE_WINDOWS_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endif()

set(_kelmshore_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Kelmshore)
install(EXPORT KelmshoreTargets NAMESPACE Kelmshore:: DESTINATION ${_kelmshore_cmake_dir} COMPONENT dev)
configure_package_config_file(cmake/KelmshoreConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelmshoreConfig.cmake
  INSTALL_DESTINATION ${_kelmshore_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelmshoreConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelmshoreConfig.cmake ${PROJECT_BINARY_DIR}/KelmshoreConfigVersion.cmake
  DESTINATION ${_kelmshore_cmake_dir} COMPONENT dev)

# The .pc file finds its prefix from where it lies, so `cmake --install --prefix` works.
file(RELATIVE_PATH KELMSHORE_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" KELMSHORE_PC_TO_PREFIX "${KELMSHORE_PC_TO_PREFIX}")
configure_file(cmake/kelmshore.pc.in ${PROJECT_BINARY_DIR}/kelmshore.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelmshore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
