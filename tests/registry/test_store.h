// The local-machine keys a case needs, for the lifetime of the object. The
// keys are written as registry export files: on POSIX into a store folder
// of its own that the library reads; on Windows the same files are also
// applied to the real registry, in name order as the store applies them,
// and the keys they wrote are removed again.
#pragma once

#include "platform/registry_access.h"
#include "support/test_registry.h"
#include "support/test_support.h"

#include <set>
#include <string>

namespace kelmshore::test {

class TestStore {
 public:
  TestStore() : m_env("KELMSHORE_REGISTRY_DIR", m_dir.path()) {}
  ~TestStore() { RemoveTestKeys(m_written); }
  TestStore(const TestStore&) = delete;
  TestStore& operator=(const TestStore&) = delete;

  // A version 5 export in UTF-8: the header, then body.
  void Add(const std::string& name, const std::string& body) {
    AddBytes(name, "Windows Registry Editor Version 5.00\r\n\r\n" + body);
  }
  // The same keys below Software in both views, for the cases that read
  // them in the process's default view: on 32-bit Windows that is the 32-bit
  // one, Software\Wow6432Node.
  void AddInBothViews(const std::string& name, const std::string& body) {
    std::string redirected = body;
    const std::string from = "[HKLM\\Software\\";
    const std::string to = "[HKLM\\Software\\Wow6432Node\\";
    for (std::size_t at = redirected.find(from); at != std::string::npos; at = redirected.find(from, at + to.size())) {
      redirected.replace(at, from.size(), to);
    }
    Add(name, body + redirected);
  }
  void AddBytes(const std::string& name, const std::string& bytes) {
    WriteFileBytes(m_dir.File(name), bytes);
    ApplyStoreToRegistry(m_dir.path(), m_written);
  }
  std::string File(const std::string& name) const { return m_dir.File(name); }
  const std::string& Folder() const { return m_dir.path(); }

 private:
  TempDir m_dir;
  ScopedEnv m_env;
  std::set<std::string> m_written;  // the keys to remove at the end
};

// A value read through the registry boundary in an explicit view.
inline std::string ReadInView(const char* key, const char* value, detail::RegistryView view) {
  detail::UniqueRegistryKey opened;
  if (opened.Open(key, view) != 0) return "<no key>";
  BYTE data[256];
  DWORD type = 0;
  DWORD size = sizeof data;
  if (detail::QueryRegistryValue(opened.Get(), value, type, data, size) != 0) return "<no value>";
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace kelmshore::test
