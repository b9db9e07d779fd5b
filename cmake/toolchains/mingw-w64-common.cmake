# What both Windows cross builds share; the including file sets
# CMAKE_SYSTEM_PROCESSOR and KELMSHORE_MINGW_TRIPLET first. The -posix
# compilers: the -win32 ones lack std::thread, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KELMSHORE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KELMSHORE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KELMSHORE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KELMSHORE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The prefixes the caller names (an install of a library built for Windows)
# are searched as they stand, not only under the mingw-w64 root.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
