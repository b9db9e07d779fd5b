# The Windows cross build (the windows-* presets): dependencies built from
# sources for the target, every program and the DLL in one folder with the
# compiler's runtime DLLs, so that Wine finds them all.

# pugixml from Debian's source package (cmake/windows-deps.sh unpacks it) and
# GoogleTest from /usr/src/googletest, both built here for the target. The
# overrides make the find_package calls of src/ and tests/ take these.
set(KELMSHORE_PUGIXML_SOURCE_DIR "${PROJECT_SOURCE_DIR}/build/windows-deps/pugixml" CACHE PATH
  "pugixml's sources (cmake/windows-deps.sh)")
set(KELMSHORE_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources (libgtest-dev)")
foreach(dir KELMSHORE_PUGIXML_SOURCE_DIR KELMSHORE_GOOGLETEST_SOURCE_DIR)
  if(NOT EXISTS "${${dir}}/CMakeLists.txt")
    message(FATAL_ERROR "${dir} (${${dir}}) holds no sources; run cmake/windows-deps.sh")
  endif()
endforeach()

# The same runtime in the DLL and the programs: an exception thrown in the
# DLL and caught in a program must cross one libstdc++ and one libgcc.
set(BUILD_SHARED_LIBS OFF)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)

include(FetchContent)
FetchContent_Declare(pugixml SOURCE_DIR "${KELMSHORE_PUGIXML_SOURCE_DIR}" OVERRIDE_FIND_PACKAGE)
FetchContent_Declare(GTest SOURCE_DIR "${KELMSHORE_GOOGLETEST_SOURCE_DIR}" OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(pugixml)
# pugixml is linked into the DLL: an install holds none of its headers,
# archive or package files.
set_property(DIRECTORY "${KELMSHORE_PUGIXML_SOURCE_DIR}" PROPERTY EXCLUDE_FROM_ALL TRUE)
if(KELMSHORE_BUILD_TESTS)
  FetchContent_MakeAvailable(GTest)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")

# The compiler's runtime DLLs beside the programs: without one a program
# exits at once, silently.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set(_kelmshore_gcc_runtime libgcc_s_dw2-1.dll)
else()
  set(_kelmshore_gcc_runtime libgcc_s_seh-1.dll)
endif()
# An install ships them beside the DLL (Install.cmake).
set(KELMSHORE_WINDOWS_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll ${_kelmshore_gcc_runtime} libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE _kelmshore_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_kelmshore_dll}" OR NOT EXISTS "${_kelmshore_dll}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${dll}")
  endif()
  file(COPY "${_kelmshore_dll}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  list(APPEND KELMSHORE_WINDOWS_RUNTIME_DLLS "${_kelmshore_dll}")
endforeach()
