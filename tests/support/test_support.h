// Helpers shared by the test suites: temporary folders, environment and
// locale changes undone at the end of a scope, whole-file reads.
#pragma once

#include "platform/path.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelmshore::test {

// The platform the suite runs on, for the cases whose expectations differ.
#if defined(_WIN32)
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// The separator of the machine's paths, as a string to build paths with.
inline const std::string kSeparator(1, kelmshore::detail::kPathSeparator);

// A value that differs between the platforms (a path's spelling, an
// error): one row of a table gives both.
template <typename T>
struct PerPlatform {
  T posix;
  T windows;
  const T& Native() const { return kOnWindows ? windows : posix; }
};
using PlatformText = PerPlatform<std::string>;

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + kSeparator + name; }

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

// Makes the calling thread use a locale for a scope (uselocale). Windows
// has one code page per process, fixed at its start (under Wine by LC_ALL):
// there the locale is "active" when its code page is the process's.
// Active() is false when the locale cannot be had; Missing() says why.
class ScopedThreadLocale {
 public:
  explicit ScopedThreadLocale(const char* name);
  ~ScopedThreadLocale();
  ScopedThreadLocale(const ScopedThreadLocale&) = delete;
  ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;
  bool Active() const { return m_active; }
  std::string Missing() const;

 private:
  std::string m_name;
  bool m_active = false;
  void* m_locale = nullptr;
  void* m_previous = nullptr;
};

// Which of a test's locales could be made active.
struct LocaleCoverage {
  int ran = 0;
  std::string missing;  // why each of the others could not, each ending "; "

  // Whether the test is to be skipped: on Linux, where every locale can be
  // installed, when one is missing; on Windows, where a process has one code
  // page, when none ran.
  bool Incomplete() const { return kOnWindows ? ran == 0 : !missing.empty(); }
};

// run(c) for every case c, on this thread under the locale c.locale; a case
// whose locale cannot be made active is passed over and reported.
template <class Cases, class Run>
LocaleCoverage ForEachLocale(const Cases& cases, Run run) {
  LocaleCoverage coverage;
  for (const auto& c : cases) {
    ScopedThreadLocale locale(c.locale);
    if (!locale.Active()) {
      coverage.missing += locale.Missing() + "; ";
      continue;
    }
    ++coverage.ran;
    run(c);
  }
  return coverage;
}

// check(name) for every name of one or two bytes (no NUL), until five
// checks have failed: enough to show a fault without a flood.
template <class Check>
void ForEachShortName(Check check) {
  int failures = 0;
  for (int first = 1; first < 256 && failures < 5; ++first) {
    for (int second = 0; second < 256 && failures < 5; ++second) {
      std::string name(1, static_cast<char>(first));
      if (second != 0) name += static_cast<char>(second);
      if (!check(name)) ++failures;
    }
  }
}

// The variable's value; empty when it is unset.
std::string EnvironmentValue(const char* name);
// The user's home folder from the password database; empty where there is none.
std::string PasswordHome();

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
// The size of a file, read without opening it: Windows lets nobody open a
// file held without sharing, but its size shows what reached the system.
std::uintmax_t FileSize(const std::string& path);

}  // namespace kelmshore::test

// Skips the current test when the named locale is missing.
#define KELMSHORE_REQUIRE_LOCALE(scoped, name)        \
  ::kelmshore::test::ScopedThreadLocale scoped(name); \
  if (!scoped.Active()) GTEST_SKIP() << scoped.Missing()

// Skips the current test unless a helper that needs the machine's help (a
// second user, a mounted file system) could be made, saying why.
#define KELMSHORE_REQUIRE(helper) \
  if (!(helper).Usable()) GTEST_SKIP() << (helper).Missing()

// Skips the current test on Windows, saying why it does not apply there.
#define KELMSHORE_POSIX_ONLY(reason) \
  if (::kelmshore::test::kOnWindows) GTEST_SKIP() << "not on Windows: " << reason
