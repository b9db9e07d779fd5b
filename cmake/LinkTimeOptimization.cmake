# Optimised builds link the library's code as one unit. The processing log's
# rebuild crosses its files for every node (the builder, the tree, the
# wrappers, the serializer), and calls across files cannot be inlined
# otherwise. Sanitized and fuzzing builds keep their own flags.
if(NOT KELMSHORE_SANITIZE AND NOT KELMSHORE_BUILD_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT kelmshore_ipo_supported LANGUAGES C CXX)
  if(kelmshore_ipo_supported)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()
