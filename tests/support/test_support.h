// Helpers shared by the test suites: temporary folders, environment and
// locale changes undone at the end of a scope, whole-file reads.
#pragma once

#include <optional>
#include <string>

namespace kelmshore::test {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

// Sets (or, with nullopt, unsets) an environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_saved;
};

// Makes the calling thread use a locale for a scope (uselocale); Active() is
// false when the machine lacks it.
class ScopedThreadLocale {
 public:
  explicit ScopedThreadLocale(const char* name);
  ~ScopedThreadLocale();
  ScopedThreadLocale(const ScopedThreadLocale&) = delete;
  ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;
  bool Active() const { return m_locale != nullptr; }

 private:
  void* m_locale = nullptr;
  void* m_previous = nullptr;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);

}  // namespace kelmshore::test

// Skips the current test when the named locale is missing.
#define KELMSHORE_REQUIRE_LOCALE(scoped, name)                                  \
  ::kelmshore::test::ScopedThreadLocale scoped(name);                           \
  if (!scoped.Active()) GTEST_SKIP() << "locale " << name << " is not installed"
