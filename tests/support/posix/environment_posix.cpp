/*
 * Changes the environment or the thread's locale for a scope and puts the former state back, and
 * looks up the home folder of the effective user.
 */
#include "support/test_support.h"

#include <cstdlib>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace kelmshore::test {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
  // Copied into a string, because the setenv or unsetenv below may invalidate the pointer getenv
  // returned.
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

ScopedThreadLocale::ScopedThreadLocale(const char* name) : m_name(name) {
  locale_t locale = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  // The object stays inactive, and its destructor then has nothing to undo.
  if (locale == static_cast<locale_t>(nullptr)) return;
  m_locale = locale;
  m_previous = ::uselocale(locale);
  m_active = true;
}

ScopedThreadLocale::~ScopedThreadLocale() {
  // The previous locale is put back before the free, as a locale still in use must not be freed.
  if (m_locale == nullptr) return;
  ::uselocale(static_cast<locale_t>(m_previous));
  ::freelocale(static_cast<locale_t>(m_locale));
}

std::string ScopedThreadLocale::Missing() const { return "locale " + m_name + " is not installed"; }

std::string PasswordHome() {
  const struct passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr ? entry->pw_dir : "";
}

}  // namespace kelmshore::test
