// Points the base of the user's product folder (GetAppDataPath) at a folder
// of the test's own for a scope, the way the library itself reads it:
// XDG_DATA_HOME on POSIX, the user's shell folder setting on Windows.
#pragma once

#include <optional>
#include <string>

namespace kelmshore::test {

class ScopedAppDataBase {
 public:
  // The shell refuses a folder that does not exist: give one that does
  // unless the case is about a missing one.
  explicit ScopedAppDataBase(const std::string& folder);
  ~ScopedAppDataBase();
  ScopedAppDataBase(const ScopedAppDataBase&) = delete;
  ScopedAppDataBase& operator=(const ScopedAppDataBase&) = delete;

 private:
  std::optional<std::string> m_saved;
};

}  // namespace kelmshore::test
