// File permissions as the cases need them, the same way on every platform.
#pragma once

#include <string>

namespace kelmshore::test {

// True when this process may write files marked read-only (root on POSIX),
// so that the read-only cases cannot show anything.
bool WritesReadOnlyFiles();

// Marks the file read-only (mode 0444; the read-only attribute on Windows).
void MakeReadOnly(const std::string& path);

}  // namespace kelmshore::test
