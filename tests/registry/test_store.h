// A registry store in a temporary folder that the library reads for the
// lifetime of the object.
#pragma once

#include "support/test_support.h"

#include <string>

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

}  // namespace kelmshore::test
