# kelmshore_add_layer(<name> [DEPENDS <layer>...]): one layer of the library.
#
# kelmshore_<name>_objects holds the layer's code, compiled once, as the
# shared library ships it; it sees the headers of the layers it depends on
# and nothing of the others. kelmshore_<name> is a static archive of the
# same objects that brings the archives of those layers along: a layer's
# tests link it, and so link only what the layer needs.
# ARCHITECTURE.md and cmake/check-layers.py state the same graph.
function(kelmshore_add_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
  set(objects kelmshore_${name}_objects)
  add_library(${objects} OBJECT)
  set_target_properties(${objects} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${objects} PRIVATE KELMSHORE_BUILDING_LIBRARY)
  target_include_directories(${objects}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  kelmshore_set_warnings(${objects})
  # The library's calls to its own exported functions are bound inside it,
  # as they are on Windows: nobody may interpose them, and they can be inlined.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32)
    target_compile_options(${objects} PRIVATE -fno-semantic-interposition)
  endif()

  add_library(kelmshore_${name} STATIC)
  # Linked directly, an object library's objects go into the archive; its
  # dependents get only its usage requirements.
  target_link_libraries(kelmshore_${name} PUBLIC ${objects})
  target_include_directories(kelmshore_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  # Its users call the code directly, not through a DLL's imports.
  target_compile_definitions(kelmshore_${name} INTERFACE KELMSHORE_STATIC)
  foreach(dependency IN LISTS arg_DEPENDS)
    target_link_libraries(${objects} PUBLIC kelmshore_${dependency}_objects)
    target_link_libraries(kelmshore_${name} PUBLIC kelmshore_${dependency})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KELMSHORE_LAYERS ${name})
endfunction()
