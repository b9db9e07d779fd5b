/*
 * Replaces a file's content by opening, writing and closing it, giving the system's error text on
 * failure, when an existing file may already be truncated.
 */
#include "html_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelmshore::tool {
namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& problem) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  // Empty bytes give 0 == 0, a success.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  // Kept because fclose may change errno; a failed write's error outranks the close's.
  const int error = errno;
  // The close is where a full disk shows.
  if (std::fclose(file.release()) != 0 || !written) {
    problem = std::strerror(written ? errno : error);
    return false;
  }
  return true;
}

}  // namespace kelmshore::tool
