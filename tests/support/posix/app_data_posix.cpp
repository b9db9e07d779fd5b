/*
 * Points XDG_DATA_HOME at a folder for the object's life, then restores the earlier value, or
 * unsets the variable if there was none.
 */
#include "support/app_data.h"

#include <cstdlib>

namespace kelmshore::test {

ScopedAppDataBase::ScopedAppDataBase(const std::string& folder) {
  if (const char* old = std::getenv("XDG_DATA_HOME")) m_saved = old;
  ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
}

ScopedAppDataBase::~ScopedAppDataBase() {
  if (m_saved) {
    ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace kelmshore::test
