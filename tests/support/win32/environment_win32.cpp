#include "support/test_support.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace kelmshore::test {
namespace {

// Both copies of the environment: the C runtime's (getenv) and the
// process's (GetEnvironmentVariable, and what child processes inherit).
void SetBoth(const std::string& name, const char* value) {
  _putenv_s(name.c_str(), value == nullptr ? "" : value);
  ::SetEnvironmentVariableA(name.c_str(), value);
}

// The Windows code page of a locale name's codeset; 0 when it names none.
UINT CodePageOfLocale(const std::string& name) {
  const std::string::size_type dot = name.find('.');
  std::string codeset = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (char& c : codeset) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (codeset == "sjis" || codeset == "shift_jis" || codeset == "cp932") return 932;
  if (codeset == "cp1252") return 1252;
  if (codeset == "utf-8" || codeset == "utf8") return CP_UTF8;
  return 0;
}

}  // namespace

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  if (const char* old = std::getenv(name)) m_saved = old;
  SetBoth(m_name, value ? value->c_str() : nullptr);
}

ScopedEnv::~ScopedEnv() { SetBoth(m_name, m_saved ? m_saved->c_str() : nullptr); }

ScopedThreadLocale::ScopedThreadLocale(const char* name) : m_name(name) {
  const UINT wanted = CodePageOfLocale(m_name);
  m_active = wanted != 0 && wanted == ::GetACP();
}

ScopedThreadLocale::~ScopedThreadLocale() = default;

std::string ScopedThreadLocale::Missing() const {
  return "the code page of " + m_name + " is not the process's (" + std::to_string(::GetACP()) +
         "); Wine takes it from LC_ALL";
}

std::string PasswordHome() { return ""; }

}  // namespace kelmshore::test
