# kelmshore_keep_debug_symbols(<target>): after each link, the target's debug
# symbols are copied to build/<preset>/debug-symbols/ by build id, so that
# the packages can ship it stripped and a debugger still finds them.
function(kelmshore_keep_debug_symbols target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/split-debug.sh $<TARGET_FILE:${target}> ${PROJECT_BINARY_DIR}/debug-symbols
    VERBATIM)
endfunction()
