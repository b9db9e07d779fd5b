#include "support/small_file_system.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace kelmshore::test {

SmallFileSystem::SmallFileSystem(std::size_t bytes, unsigned inodes) {
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
  if (::mount("kelmshore-test", m_dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    m_missing = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
  }
}

SmallFileSystem::~SmallFileSystem() {
  // Lazily, so that a file a failed case left open cannot keep it.
  if (Usable()) ::umount2(m_dir.path().c_str(), MNT_DETACH);
}

}  // namespace kelmshore::test
