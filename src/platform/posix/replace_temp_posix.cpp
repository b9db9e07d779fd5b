#include "platform/posix/replace_temp_posix.h"

#include "platform/posix/replace_target_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail::posix {
namespace {

std::string TemporaryNameOf(std::uint64_t value) {
  // ".ks", sixteen hex digits as "%016llx" writes them, ".tmp".
  std::string text = ".ks0000000000000000.tmp";
  for (std::size_t i = 18; i >= 3; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 0xF];
  return text;
}

// Past the fixed names (as many saves of one file at once, or names taken
// by others): names of chance, which a save that dies leaves behind.
std::string RandomTemporaryName() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    std::random_device entropy;
    value = (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  }
  return TemporaryNameOf(value);
}

int LockOf(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // the whole file
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// Removes the temporary file name in folder when it is one of ours that no
// live save guards. Only the lock's holder renames or removes a guarded
// name, and the name is checked under the lock, so a file guarded or
// newly made under the same name is never removed.
bool RemoveLeftover(int folder, const std::string& name) {
  short lock = F_RDLCK;
  int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    lock = F_WRLCK;
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) return false;
  bool removed = false;
  struct stat held {};
  struct stat named {};
  if (LockOf(fd, lock) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
      held.st_nlink == 1 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      SameFile(held, named)) {
    removed = ::unlinkat(folder, name.c_str(), 0) == 0;
  }
  ::close(fd);
  return removed;
}

// Tries the fixed names, removing what dead saves left there, then names
// of chance; make(name) gives 0, EEXIST for a name taken, or an error.
template <class Make>
int ForEachTemporaryName(int folder, const std::string& target, std::string& name, Make make) {
  for (unsigned slot = 0; slot < 2 * kTemporarySlots; ++slot) {
    const std::string candidate = slot < kTemporarySlots ? TemporaryName(target, slot) : RandomTemporaryName();
    int rc = make(candidate);
    if (rc == EEXIST && slot < kTemporarySlots && RemoveLeftover(folder, candidate)) rc = make(candidate);
    if (rc == 0) name = candidate;
    if (rc != EEXIST) return rc;
  }
  return EEXIST;
}

}  // namespace

std::string TemporaryName(const std::string& target, unsigned slot) {
  // FNV-1a: the same name in every program, from the target's name alone.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : target) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return TemporaryNameOf(hash + slot);
}

int Guard(int fd) { return LockOf(fd, F_WRLCK); }

int CreateNamedTemporary(int folder, const std::string& target, int mode, int& fd, std::string& name) {
  return ForEachTemporaryName(folder, target, name, [&](const std::string& candidate) {
    fd = ::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    // Between the create and the lock the name was open to removal as a
    // leftover: kept only when it still names this file, guarded.
    struct stat made {};
    struct stat named {};
    if (Guard(fd) == 0 && ::fstat(fd, &made) == 0 &&
        ::fstatat(folder, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(made, named)) {
      return 0;
    }
    ::close(fd);
    fd = -1;
    return EEXIST;
  });
}

int LinkUnnamed(int fd, int folder, const std::string& name) {
  // The kernel lets the opener link its own file by descriptor; older ones
  // want CAP_DAC_READ_SEARCH for that, and take the path through /proc.
  if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT) return errno;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int LinkUnnamedTemporary(int fd, int folder, const std::string& target, std::string& name) {
  return ForEachTemporaryName(folder, target, name,
                              [&](const std::string& candidate) { return LinkUnnamed(fd, folder, candidate); });
}

}  // namespace kelmshore::detail::posix
