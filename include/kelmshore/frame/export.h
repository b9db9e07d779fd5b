// Export marker for the library's public classes and functions.
#pragma once

#if defined(_WIN32)
#  if defined(KELMSHORE_STATIC)
// Linked with the library's static twin (the tests), where nothing is imported.
#    define KELMSHORE_API
#  elif defined(KELMSHORE_BUILDING_LIBRARY)
#    define KELMSHORE_API __declspec(dllexport)
#  else
#    define KELMSHORE_API __declspec(dllimport)
#  endif
#else
#  define KELMSHORE_API __attribute__((visibility("default")))
#endif

// The free functions are found by their plain names.
#define KELMSHORE_C_API extern "C" KELMSHORE_API
