// A registry store in a temporary folder that the library reads for the
// lifetime of the object.
#pragma once

#include "support/test_support.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmshore::test {

class TestStore {
 public:
  TestStore() : m_env("KELMSHORE_REGISTRY_DIR", m_dir.path()) {}

  // A version 5 export in UTF-8: the header, then body.
  void Add(const std::string& name, const std::string& body) const {
    WriteFileBytes(m_dir.File(name), "Windows Registry Editor Version 5.00\r\n\r\n" + body);
  }
  void AddBytes(const std::string& name, const std::string& bytes) const { WriteFileBytes(m_dir.File(name), bytes); }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  const std::string& Folder() const { return m_dir.path(); }

 private:
  TempDir m_dir;
  ScopedEnv m_env;
};

// Runs check (giving 0 to 255) as a user without privileges: root reads
// every file, so under root it runs in a child that has given root up.
// -1 when that child could not drop root.
template <typename Check>
int RunUnprivileged(Check check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr unsigned kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    ::_exit(check());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace kelmshore::test
