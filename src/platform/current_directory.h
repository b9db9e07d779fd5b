// The process's current directory.
#pragma once

#include <string>

namespace kelmshore::detail {

// 0 and the directory, or the OS error (the directory was removed, or may
// not be read).
int GetCurrentDirectoryPath(std::string& path);

}  // namespace kelmshore::detail
