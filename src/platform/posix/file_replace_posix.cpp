#include "platform/file_replace.h"

#include "platform/fault_injection.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file a write would reach; a dangling link
// gives the path it points at.
std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n < 0) return current;
    target[n] = '\0';
    current = target[0] == '/' ? std::string(target) : FolderOf(current) + "/" + target;
  }
  return current;
}

std::string RandomSuffix() {
  std::random_device entropy;
  const unsigned long long value = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", value);
  return text;
}

int SyncByName(const std::string& path, int extraFlags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
  if (fd < 0) return errno;
  const int rc = SyncNativeFile(fd);
  ::close(fd);
  return rc;
}

}  // namespace

AtomicReplacement::AtomicReplacement(const std::string& target, Durability durability)
    : m_target(ResolveLinks(target)), m_durability(durability) {}

AtomicReplacement::~AtomicReplacement() {
  CloseHandle();
  if (!m_committed && !m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

int AtomicReplacement::Create() {
  mode_t mode = 0666;  // narrowed by the umask, as a plain create would be
  struct stat existing {};
  if (::stat(m_target.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return EISDIR;
    if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    mode = existing.st_mode & 07777;
  }
  const std::size_t slash = m_target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = folder + "." + name + "." + RandomSuffix() + ".tmp";
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      // The umask must not narrow an existing target's permissions.
      if (mode != 0666) ::fchmod(fd, mode);
      m_tempPath = std::move(candidate);
      m_handle = fd;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int AtomicReplacement::Write(const void* data, std::size_t size) {
  if (m_handle == kNoHandle) return EBADF;
  return WriteNativeFile(m_handle, data, size);
}

int AtomicReplacement::CloseHandle() {
  if (m_handle == kNoHandle) return 0;
  const int rc = CloseNativeFile(m_handle);
  m_handle = kNoHandle;
  return rc;
}

int AtomicReplacement::Commit() {
  if (m_tempPath.empty()) return EBADF;
  if (m_durability == Durability::PowerLoss) {
    // Synced now, after the last write: a handle closed early means the
    // content went in by name since.
    const int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncByName(m_tempPath, 0);
    if (rc != 0) return rc;
  }
  if (const int rc = CloseHandle(); rc != 0) return rc;
  if (const int injected = InjectedFault(FileOperation::Rename)) return injected;
  if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) return errno;
  m_committed = true;
  if (m_durability == Durability::PowerLoss) return SyncByName(FolderOf(m_target), O_DIRECTORY);
  return 0;
}

}  // namespace kelmshore::detail
