/*
 * Asks getcwd for the working directory, doubling the buffer until the path fits.
 */
#include "platform/current_directory.h"

#include <cerrno>
#include <unistd.h>

namespace kelmshore::detail {

int GetCurrentDirectoryPath(std::string& path) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(buffer.find('\0'));
      path = std::move(buffer);
      return 0;
    }
    // ERANGE means the buffer was too small; any other error returns with path untouched.
    if (errno != ERANGE) return errno;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace kelmshore::detail
