// A file system of a few pages of its own (tmpfs), mounted on a fresh
// folder for a scope: a disk that really fills up, or runs out of inodes.
// Needs root; Usable() is false otherwise, and Missing() says why.
#pragma once

#include "support/test_support.h"

#include <cstddef>
#include <string>

namespace kelmshore::test {

class SmallFileSystem {
 public:
  // inodes 0: as many as tmpfs gives by itself.
  explicit SmallFileSystem(std::size_t bytes, unsigned inodes = 0);
  ~SmallFileSystem();  // unmounts it
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Usable() const { return m_missing.empty(); }
  const std::string& Missing() const { return m_missing; }
  const std::string& Folder() const { return m_dir.path(); }
  std::string File(const std::string& name) const { return m_dir.File(name); }

 private:
  TempDir m_dir;
  std::string m_missing;
};

}  // namespace kelmshore::test
