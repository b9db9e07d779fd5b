#include "platform/file_lock.h"

#include "platform/fault_injection.h"
#include "platform/os_errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail {
namespace {

// Whether a file this user could not open lies at path and is another's.
bool IsAnotherUsersFile(const char* path) {
  struct stat info {};
  return ::lstat(path, &info) == 0 && info.st_uid != ::geteuid();
}

}  // namespace

int TryLockFile(const char* path, NativeHandle& handle) {
  handle = kNoHandle;
  if (path == nullptr || *path == '\0') return ENOENT;
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  // Read access is enough for the lock, so a lock file we may not write
  // still serves. Not through a link, and without blocking on a FIFO.
  int fd = -1;
  do {
    fd = ::open(path, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (error == ELOOP || error == EISDIR) return kErrorNotOwnLockFile;
    if ((error == EACCES || error == EPERM) && IsAnotherUsersFile(path)) return kErrorNotOwnLockFile;
    return error;
  }
  UniqueNativeHandle owner(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return kErrorNotOwnLockFile;
  // A lock file left readable by others (by an earlier version, or a wide
  // umask) would let them take the lock: it becomes ours alone.
  if ((info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
  handle = owner.Release();
  return 0;
}

std::string UserLockFileName(const std::string& path) { return path + "-" + std::to_string(::geteuid()); }

}  // namespace kelmshore::detail
