/*
 * Gives the suites temporary folders and plain file access. The read and size helpers do not
 * report errors: a file that cannot be read looks like an empty one.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace kelmshore::test {

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::ostringstream name;
    name << "kelmshore-test-" << std::hex << random() << random();
    const std::filesystem::path candidate = base / name.str();
    // False means the name is already taken, and another is drawn; other errors throw. A folder is
    // thus never shared with an earlier run.
    if (std::filesystem::create_directory(candidate)) {
      m_path = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be created");
}

TempDir::~TempDir() {
  // With an error code remove_all reports instead of throwing, which would end the program inside
  // a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Closed on return, so the bytes have left the stream's buffer when the caller goes on.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace kelmshore::test
