#include "support/file_modes.h"

#include <windows.h>

namespace kelmshore::test {

// The read-only attribute binds administrators too.
bool WritesReadOnlyFiles() { return false; }

void MakeReadOnly(const std::string& path) { ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }

}  // namespace kelmshore::test
