/*
 * Lets commands take input from a pipe: ReadStandardInput gathers the bytes, and TemporaryCopy
 * puts bytes in a file that has a name and lasts as long as the object.
 */
#include "standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kelmshore::tool {

std::optional<std::string> ReadStandardInput(std::string& problem) {
  std::string bytes;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) bytes.append(buffer, count);
  // fread returns 0 at the end of input and on an error alike; ferror tells them apart.
  if (std::ferror(stdin)) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

TemporaryCopy::TemporaryCopy(const std::string& bytes) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder == '/' ? folder : "/tmp") + "/kelmshore-XXXXXX";
  // mkstemp replaces the X's in name itself, so from here on name is the real path.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    m_problem = std::strerror(errno);
    return;
  }
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    written += static_cast<std::size_t>(step);
  }
  // Saved first, because close may overwrite the errno that the failed write left.
  const int error = errno;
  if (::close(fd) != 0 || written != bytes.size()) {
    m_problem = std::strerror(written != bytes.size() ? error : errno);
    ::unlink(name.c_str());
    return;
  }
  // Set only once the copy is complete, so an empty path means failure and the destructor has
  // nothing to remove.
  m_path = name;
}

TemporaryCopy::~TemporaryCopy() {
  if (!m_path.empty()) ::unlink(m_path.c_str());
}

}  // namespace kelmshore::tool
