#include "platform/current_directory.h"

#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail {

int GetCurrentDirectoryPath(std::string& path) {
  std::string buffer(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return static_cast<int>(::GetLastError());
    // Too small: length is then the size needed, terminator included.
    if (length < buffer.size()) {
      buffer.resize(length);
      path = std::move(buffer);
      return 0;
    }
    buffer.resize(length);
  }
}

}  // namespace kelmshore::detail
