option(KELMSHORE_SANITIZE_THREAD "Build with ThreadSanitizer (cannot be combined with KELMSHORE_SANITIZE)" OFF)

if(KELMSHORE_SANITIZE AND KELMSHORE_SANITIZE_THREAD)
  message(FATAL_ERROR "ThreadSanitizer cannot run in one program with AddressSanitizer: use the tsan and asan presets apart")
endif()

if(KELMSHORE_SANITIZE)
  set(_kelmshore_sanitizers -fsanitize=address,undefined,leak -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_kelmshore_sanitizers})
  add_link_options(${_kelmshore_sanitizers})
endif()

if(KELMSHORE_SANITIZE_THREAD)
  set(_kelmshore_sanitizers -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_kelmshore_sanitizers})
  add_link_options(${_kelmshore_sanitizers})
endif()
