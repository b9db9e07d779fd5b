// Detection of the companion product, Lindqvart, from its registration under
// "Software\Quarnel\Lindqvart" in the 64-bit view of the registry.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>

// The generation of the installed Lindqvart: with a major version of 10 or
// more, 1 for a minor version from 5 to 8 and 2 for 9 or more. 0 otherwise:
// not installed, program file not openable, major below 10 or minor below 5
// (so 11.2 gives 0).
KELMSHORE_C_API int GetInstalledLindqvartGen();

// Splits a dotted version into the four ints at fields. A text with fewer
// than four pieces repeats its last piece ("10.5" gives 10, 5, 5, 5); pieces
// past the fourth are ignored. Always returns 1.
KELMSHORE_C_API int GetVersionFromString(CString text, int* fields);
