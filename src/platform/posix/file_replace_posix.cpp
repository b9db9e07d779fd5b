#include "platform/file_replace.h"

#include "platform/fault_injection.h"
#include "platform/posix/replace_target_posix.h"
#include "platform/posix/replace_temp_posix.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail {
namespace {

using posix::ReplaceTarget;

int Fd(NativeHandle handle) { return static_cast<int>(handle); }

void Close(NativeHandle& handle) {
  if (handle != kNoHandle) ::close(Fd(handle));
  handle = kNoHandle;
}

// File systems without unnamed files say so in one of these ways.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Why a temporary file could not be made where the target itself may still
// be written: the folder refuses new files, or has no room for one.
bool FolderRefusesNewFiles(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

// Files come and go under a save that others may change: what it checked
// is no longer there.
constexpr int kErrorTargetChanged = EAGAIN;

int SyncNamed(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = SyncNativeFile(fd);
  ::close(fd);
  return rc;
}

int SyncFolder(NativeHandle folder, bool readable) {
  if (readable) return SyncNativeFile(folder);
  // Held only to name files in: a sync needs it open for reading.
  const int fd = ::openat(Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int rc = SyncNativeFile(fd);
  ::close(fd);
  return rc;
}

// The file renamed over must be the one Create checked (and holds, so
// that no other file can have its number): one put in its place since (a
// link among them) is left alone. Where there was none, a file that
// appeared is checked as Create would have, and held from then on.
int CheckUnchanged(int folder, const std::string& name, NativeHandle& pin, std::uint64_t device, std::uint64_t inode) {
  if (pin != kNoHandle) {
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? kErrorTargetChanged : errno;
    return now.st_dev == device && now.st_ino == inode ? 0 : kErrorTargetChanged;
  }
  ReplaceTarget appeared;
  appeared.folder = folder;
  appeared.name = name;
  const int rc = posix::PinFile(folder, name, appeared.pin, appeared.status);
  if (rc == ENOENT) return 0;
  if (rc != 0) return rc;
  pin = appeared.pin;
  if (S_ISLNK(appeared.status.st_mode)) return kErrorTargetChanged;
  appeared.found = true;
  return posix::CheckReplaceable(appeared);
}

}  // namespace

AtomicReplacement::AtomicReplacement(const std::string& target, Durability durability, WhenNoTemporary whenNoTemporary)
    : m_target(target), m_durability(durability), m_whenNoTemporary(whenNoTemporary) {}

AtomicReplacement::~AtomicReplacement() {
  // Removed while still guarded, so no other save can take the name meanwhile.
  if (!m_committed && !m_inPlace && !m_tempName.empty()) ::unlinkat(Fd(m_folder), m_tempName.c_str(), 0);
  Close(m_handle);
  Close(m_guard);
  Close(m_pin);
  Close(m_folder);
}

int AtomicReplacement::Create() {
  if (m_handle != kNoHandle || m_committed) return kErrorBadHandle;
  ReplaceTarget target;
  const int found = posix::FindTarget(m_target, m_durability == Durability::PowerLoss, target);
  m_folder = target.folder;  // owned from here, whatever the outcome
  if (target.pin >= 0) m_pin = target.pin;
  if (found != 0) return found;
  if (const int rc = posix::CheckReplaceable(target); rc != 0) return rc;
  m_folderReadable = target.folderReadable;
  m_name = target.name;
  m_target = target.folderPath + target.name;
  m_targetFound = target.found;
  m_targetDevice = target.status.st_dev;
  m_targetInode = target.status.st_ino;
  // The umask narrows a new file's mode, as a plain create's.
  const int mode = target.found ? static_cast<int>(target.status.st_mode & 0777) : 0666;
  int fd = -1;
  int rc = InjectedFault(FileOperation::Open);
  if (rc == 0 && UnnamedFilesOffered()) {
    // Unnamed until the commit links it in: a save that dies leaves nothing.
    fd = ::openat(Fd(m_folder), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    rc = fd >= 0 ? 0 : errno;
    m_unnamed = fd >= 0;
  }
  if (fd < 0 && (rc == 0 || NoUnnamedFiles(rc)))
    rc = posix::CreateNamedTemporary(Fd(m_folder), m_name, mode, fd, m_tempName);
  if (rc != 0) {
    if (m_whenNoTemporary != WhenNoTemporary::RewriteInPlace || !target.found || !FolderRefusesNewFiles(rc)) return rc;
    if (const int injected = InjectedFault(FileOperation::Open)) return injected;
    // The file itself, checked as the one found; cut once the check holds.
    fd = ::openat(Fd(m_folder), m_name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !posix::SameFile(opened, target.status)) {
      ::close(fd);
      return EAGAIN;
    }
    if (::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    m_handle = fd;
    m_inPlace = true;
    m_tempPath = m_target;
    return 0;
  }
  m_handle = fd;
  if (!m_tempName.empty()) m_tempPath = target.folderPath + m_tempName;
  if (target.found) return posix::KeepAttributes(fd, target);
  return 0;
}

int AtomicReplacement::NameTemporary() {
  if (!m_unnamed) return 0;
  if (const int rc = posix::Guard(Fd(m_handle)); rc != 0) return rc;
  if (const int rc = posix::LinkUnnamedTemporary(Fd(m_handle), Fd(m_folder), m_name, m_tempName); rc != 0) return rc;
  m_unnamed = false;
  m_tempPath = m_target.substr(0, m_target.size() - m_name.size()) + m_tempName;
  return 0;
}

int AtomicReplacement::Commit() {
  if (m_committed || (m_handle == kNoHandle && m_tempPath.empty())) return kErrorBadHandle;
  const bool durable = m_durability == Durability::PowerLoss;
  const int folder = Fd(m_folder);
  if (m_inPlace) {
    // Synced whatever the durability: there is no old file to fall back on.
    int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncNamed(folder, m_name);
    if (m_handle != kNoHandle) {
      const int closed = CloseNativeFile(m_handle);
      m_handle = kNoHandle;
      if (rc == 0) rc = closed;
    }
    m_committed = rc == 0;
    return rc;
  }
  if (durable) {
    // Synced now, after the last write: a handle closed early means the
    // content went in by name since.
    const int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncNamed(folder, m_tempName);
    if (rc != 0) return rc;
  }
  if (m_handle != kNoHandle) {
    // The guard keeps the file (and its lock) past the close, whose error
    // (a deferred write) must stop the rename.
    const int guard = ::fcntl(Fd(m_handle), F_DUPFD_CLOEXEC, 0);
    if (guard < 0) return errno;
    m_guard = guard;
    const int rc = CloseNativeFile(m_handle);
    m_handle = kNoHandle;
    if (rc != 0) return rc;
  }
  if (const int injected = InjectedFault(FileOperation::Rename)) return injected;
  if (m_unnamed && !m_targetFound) {
    // Nothing to replace: linked in as the target itself, unless a file
    // appeared there meanwhile.
    const int rc = posix::LinkUnnamed(Fd(m_guard), folder, m_name);
    if (rc != 0 && rc != EEXIST) return rc;
    m_committed = rc == 0;
  }
  if (!m_committed) {
    if (m_unnamed) {
      // Guarded before it has a name, so that no other save takes it for a leftover.
      if (const int rc = posix::Guard(Fd(m_guard)); rc != 0) return rc;
      if (const int rc = posix::LinkUnnamedTemporary(Fd(m_guard), folder, m_name, m_tempName); rc != 0) return rc;
      m_unnamed = false;
    }
    if (const int rc = CheckUnchanged(folder, m_name, m_pin, m_targetDevice, m_targetInode); rc != 0) return rc;
    if (::renameat(folder, m_tempName.c_str(), folder, m_name.c_str()) != 0) return errno;
    m_committed = true;
  }
  Close(m_guard);
  Close(m_pin);
  if (!durable) return 0;
  const int rc = SyncFolder(m_folder, m_folderReadable);
  Close(m_folder);
  return rc;
}

}  // namespace kelmshore::detail
