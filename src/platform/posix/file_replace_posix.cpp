#include "platform/file_replace.h"

#include "platform/fault_injection.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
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
  // One call to the kernel's generator; std::random_device costs several
  // times as much to set up (it probes the CPU each time).
  unsigned long long value = 0;
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
    std::random_device entropy;
    value = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  }
  // Sixteen hex digits, as "%016llx" writes them, without the formatter.
  std::string text(16, '0');
  for (auto digit = text.rbegin(); digit != text.rend(); ++digit, value >>= 4) *digit = "0123456789abcdef"[value & 0xF];
  return text;
}

void CloseFolder(NativeHandle& folder) {
  if (folder != kNoHandle) ::close(static_cast<int>(folder));
  folder = kNoHandle;
}

// A PowerLoss replacement opens the folder for its sync anyway; opened at
// the start, it also lets every call name the file within it rather than
// walk the whole path again. Without it (not wanted, or it failed to open)
// the calls take the whole path and the sync opens the folder itself.
void OpenFolder(NativeHandle& folder, const std::string& target, Durability durability) {
  CloseFolder(folder);
  // A name ending in a separator has no name within a folder.
  if (durability != Durability::PowerLoss || target.empty() || target.back() == '/') return;
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) folder = fd;
}

int FolderHandle(NativeHandle folder) { return folder != kNoHandle ? static_cast<int>(folder) : AT_FDCWD; }

// How the calls name path: within the folder when it is held.
const char* NameWithin(NativeHandle folder, const std::string& path) {
  if (folder == kNoHandle) return path.c_str();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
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
    : m_target(target), m_durability(durability) {}

AtomicReplacement::~AtomicReplacement() {
  CloseHandle();
  if (!m_committed && !m_tempPath.empty()) ::unlinkat(FolderHandle(m_folder), NameWithin(m_folder, m_tempPath), 0);
  CloseFolder(m_folder);
}

int AtomicReplacement::Create() {
  mode_t mode = 0666;  // narrowed by the umask, as a plain create would be
  OpenFolder(m_folder, m_target, m_durability);
  // The usual target is a plain file, which one look that does not follow
  // links settles; a link is followed, and may lead to another folder.
  struct stat existing {};
  int found = ::fstatat(FolderHandle(m_folder), NameWithin(m_folder, m_target), &existing, AT_SYMLINK_NOFOLLOW);
  if (found == 0 && S_ISLNK(existing.st_mode)) {
    m_target = ResolveLinks(m_target);
    OpenFolder(m_folder, m_target, m_durability);
    found = ::fstatat(FolderHandle(m_folder), NameWithin(m_folder, m_target), &existing, 0);
  }
  if (found == 0) {
    if (S_ISDIR(existing.st_mode)) return EISDIR;
    if (::faccessat(FolderHandle(m_folder), NameWithin(m_folder, m_target), W_OK, AT_EACCESS) != 0) return errno;
    mode = existing.st_mode & 07777;
  }
  const std::size_t slash = m_target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  constexpr int kTempFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = folder + "." + name + "." + RandomSuffix() + ".tmp";
    const int fd = ::openat(FolderHandle(m_folder), NameWithin(m_folder, candidate), kTempFlags, mode);
    if (fd >= 0) {
      // The umask must not narrow an existing target's permissions. Only a
      // look at what the create made tells whether it did: the umask cannot
      // be read without being set.
      struct stat created {};
      if (found == 0 && (::fstat(fd, &created) != 0 || (created.st_mode & 07777) != mode)) ::fchmod(fd, mode);
      m_tempPath = std::move(candidate);
      m_handle = fd;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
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
  const int folder = FolderHandle(m_folder);
  if (::renameat(folder, NameWithin(m_folder, m_tempPath), folder, NameWithin(m_folder, m_target)) != 0) return errno;
  m_committed = true;
  if (m_durability != Durability::PowerLoss) return 0;
  const int rc = m_folder != kNoHandle ? SyncNativeFile(m_folder) : SyncByName(FolderOf(m_target), O_DIRECTORY);
  CloseFolder(m_folder);
  return rc;
}

}  // namespace kelmshore::detail
