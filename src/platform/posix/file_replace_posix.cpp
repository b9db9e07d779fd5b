#include "platform/file_replace_os.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail::os {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncByName(const std::string& path, int extraFlags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | extraFlags);
  if (fd < 0) return errno;
  const int rc = SyncNativeFile(fd);
  ::close(fd);
  return rc;
}

}  // namespace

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

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

int InspectReplaceTarget(const std::string& target, std::uint32_t& permissions) {
  permissions = 0666;  // narrowed by the umask, as a plain create would be
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) return 0;
  if (S_ISDIR(existing.st_mode)) return EISDIR;
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  permissions = existing.st_mode & 07777;
  return 0;
}

int CreateNewFile(const std::string& path, std::uint32_t permissions, NativeHandle& handle) {
  const auto mode = static_cast<mode_t>(permissions);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno;
  // The umask must not narrow an existing target's permissions.
  if (mode != 0666) ::fchmod(fd, mode);
  handle = fd;
  return 0;
}

int SyncFileByName(const std::string& path) { return SyncByName(path, 0); }

int RenameOver(const std::string& from, const std::string& to, bool) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The folder holds the new name: sync it too.
int SyncAfterRename(const std::string& to) { return SyncByName(FolderOf(to), O_DIRECTORY); }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace kelmshore::detail::os
