// Export marker for the library's public classes and functions.
//
// On Windows the DLL exports them and callers import them; code linked with
// the library's static archive instead (the library's own tests) defines
// KELMSHORE_STATIC. The free functions use the default C calling convention,
// so the DLL exports them by their plain names on both architectures.
#pragma once

#if defined(_WIN32)
#if defined(KELMSHORE_STATIC)
// Linked with the library's static twin (the tests), where nothing is imported.
#define KELMSHORE_API
#elif defined(KELMSHORE_BUILDING_LIBRARY)
#define KELMSHORE_API __declspec(dllexport)
#else
#define KELMSHORE_API __declspec(dllimport)
#endif
#else
#define KELMSHORE_API __attribute__((visibility("default")))
#endif

// The free functions are found by their plain names.
#define KELMSHORE_C_API extern "C" KELMSHORE_API
