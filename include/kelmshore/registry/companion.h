// Detection of the companion product, Lindqvart, from its registration under
// "Software\Quarnel\Lindqvart" in the 64-bit view of the registry.
#pragma once

#include <kelmshore/frame/export.h>
#include <kelmshore/platform/cstring.h>

// 0 when Lindqvart is not installed, its program file cannot be opened or
// its version belongs to neither generation; 1 for versions 10.5 to 10.8
// (major 10 or more, minor 5 to 8); 2 for minor 9 or more.
KELMSHORE_C_API int GetInstalledLindqvartGen();

// Splits a dotted version into the four ints at fields. A text with fewer
// than four pieces repeats its last piece ("10.5" gives 10, 5, 5, 5); pieces
// past the fourth are ignored. Always returns 1.
KELMSHORE_C_API int GetVersionFromString(CString text, int* fields);
