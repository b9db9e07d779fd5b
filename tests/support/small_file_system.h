// A file system of a few pages of its own (tmpfs), mounted on a fresh
// folder for a scope: a disk that really fills up.
#pragma once

#include "support/test_support.h"

#include <cstddef>
#include <string>

namespace kelmshore::test {

class SmallFileSystem {
 public:
  explicit SmallFileSystem(std::size_t bytes);
  ~SmallFileSystem();  // unmounts it
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& Missing() const { return m_missing; }  // why it is not mounted
  std::string File(const std::string& name) const { return m_dir.File(name); }

 private:
  TempDir m_dir;
  bool m_mounted = false;
  std::string m_missing;
};

}  // namespace kelmshore::test
