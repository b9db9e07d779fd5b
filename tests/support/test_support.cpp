#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <stdexcept>

namespace kelmshore::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelmshore-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  if (const char* old = std::getenv(name)) m_saved = old;
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (m_saved) {
    ::setenv(m_name.c_str(), m_saved->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

ScopedThreadLocale::ScopedThreadLocale(const char* name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return;
  m_locale = locale;
  m_previous = ::uselocale(locale);
}

ScopedThreadLocale::~ScopedThreadLocale() {
  if (m_locale == nullptr) return;
  ::uselocale(static_cast<locale_t>(m_previous));
  ::freelocale(static_cast<locale_t>(m_locale));
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace kelmshore::test
