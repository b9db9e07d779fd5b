#include "platform/posix/replace_target_posix.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kelmshore::detail::posix {
namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows

// Opens folder (relative to base) to name files in; for a sync, also for
// reading where it may be read. A path-only open costs less.
int OpenFolder(int base, const std::string& folder, bool sync, ReplaceTarget& target) {
  const char* path = folder.empty() ? "." : folder.c_str();
  int fd = sync ? ::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  bool readable = fd >= 0;
  if (fd < 0 && (!sync || errno == EACCES)) fd = ::openat(base, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  if (target.folder >= 0) ::close(target.folder);
  target.folder = fd;
  target.folderReadable = readable;
  return 0;
}

// What fs.protected_symlinks lets this caller follow.
bool MayFollow(int folder, const struct stat& link) {
  struct stat holder {};
  if (::fstat(folder, &holder) != 0) return false;
  const bool openToAll = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return !openToAll || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// Splits text at its last '/' into a folder (with the '/') and a name.
void Split(const std::string& text, std::string& folder, std::string& name) {
  const std::size_t slash = text.rfind('/');
  folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  name = slash == std::string::npos ? text : text.substr(slash + 1);
}

bool NamesAFolder(const std::string& name) { return name.empty() || name == "." || name == ".."; }

bool IsSecurityLabel(const char* attribute) { return std::strncmp(attribute, "security.", 9) == 0; }

}  // namespace

int FindTarget(const std::string& path, bool syncFolder, ReplaceTarget& target) {
  if (path.empty()) return ENOENT;
  std::string folder;
  Split(path, folder, target.name);
  if (NamesAFolder(target.name)) return EISDIR;
  if (const int rc = OpenFolder(AT_FDCWD, folder, syncFolder, target); rc != 0) return rc;
  target.folderPath = folder;
  for (int links = 0; links <= kMostLinks; ++links) {
    if (const int rc = PinFile(target.folder, target.name, target.pin, target.status); rc != 0) {
      target.found = false;
      return rc == ENOENT ? 0 : rc;
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.found = true;
      return 0;
    }
    ::close(target.pin);
    target.pin = -1;
    if (!MayFollow(target.folder, target.status)) return EACCES;
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(target.folder, target.name.c_str(), text, sizeof text - 1);
    if (n < 0) return errno;
    if (n == 0) return ENOENT;
    std::string next;
    Split(std::string(text, static_cast<std::size_t>(n)), next, target.name);
    if (NamesAFolder(target.name)) return EISDIR;
    if (!next.empty()) {
      // Relative to the link's own folder, as the kernel reads it.
      if (const int rc = OpenFolder(target.folder, next, syncFolder, target); rc != 0) return rc;
      target.folderPath = next.front() == '/' ? next : target.folderPath + next;
    }
  }
  return ELOOP;
}

int PinFile(int folder, const std::string& name, int& pin, struct stat& status) {
  // A path-only open: no device is opened, no pipe waited on.
  pin = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (pin < 0) return errno;
  if (::fstat(pin, &status) == 0) return 0;
  const int rc = errno;
  ::close(pin);
  pin = -1;
  return rc;
}

int CheckReplaceable(const ReplaceTarget& target) {
  if (!target.found) return 0;
  if (S_ISDIR(target.status.st_mode)) return EISDIR;
  if (!S_ISREG(target.status.st_mode)) return EINVAL;
  // One look for both: it reads the modes and access lists as an open would.
  if (::faccessat(target.pin, "", R_OK | W_OK, AT_EACCESS | AT_EMPTY_PATH) != 0) return errno;
  return 0;
}

int KeepAttributes(int fd, const ReplaceTarget& target) {
  struct stat created {};
  if (::fstat(fd, &created) != 0) return errno;
  const struct stat& old = target.status;
  // Only root may give a file away; anyone may give it a group of theirs.
  const uid_t owner = created.st_uid != old.st_uid && ::geteuid() == 0 ? old.st_uid : static_cast<uid_t>(-1);
  if (owner != static_cast<uid_t>(-1) || created.st_gid != old.st_gid) {
    if (::fchown(fd, owner, old.st_gid) != 0) return errno;
  }
  // The attributes are read by name, but the rename checks that the file
  // is still the one found.
  const std::string path = target.folderPath + target.name;
  const ssize_t listed = ::llistxattr(path.c_str(), nullptr, 0);
  if (listed > 0) {
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
    if (size < 0) return errno;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
      ssize_t length = ::lgetxattr(path.c_str(), name, nullptr, 0);
      if (length >= 0) {
        value.resize(static_cast<std::size_t>(length));
        length = ::lgetxattr(path.c_str(), name, value.data(), value.size());
      }
      if ((length < 0 || ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) &&
          !IsSecurityLabel(name)) {
        return errno;
      }
    }
  }
  // Last, as a change of group may change the mode, and the umask may have
  // narrowed the one the create asked for. New content is no program that
  // was marked set-id, as a write in place would clear those bits.
  const mode_t mode = old.st_mode & 01777;
  if ((created.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) return errno;
  return 0;
}

}  // namespace kelmshore::detail::posix
