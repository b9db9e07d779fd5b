#include "platform/native_file.h"

#include "platform/fault_injection.h"

#include <kelmshore/platform/exceptions.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail {
namespace {

int ToFd(NativeHandle handle) { return static_cast<int>(handle); }

int OpenFlags(const FileOpenRequest& request) {
  int flags = 0;
  switch (request.access) {
    case FileAccess::Read: flags = O_RDONLY; break;
    case FileAccess::Write: flags = O_WRONLY; break;
    case FileAccess::ReadWrite: flags = O_RDWR; break;
  }
  if (request.create) flags |= O_CREAT;
  if (!request.inherit) flags |= O_CLOEXEC;
  // A terminal named as a file never becomes the process's own.
  flags |= O_NOCTTY;
  // O_TRUNC is never passed: a file another opener holds must not be cut
  // before the lock tells us we may.
  return flags;
}

}  // namespace

int OpenNativeFile(const char* path, const FileOpenRequest& request, NativeHandle& handle) {
  handle = kNoHandle;
  if (path == nullptr || *path == '\0') return ENOENT;
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  int fd = -1;
  // Non-blocking so that naming a FIFO never hangs the open; cleared below
  // wherever it would make reads and writes fail instead of waiting.
  do {
    fd = ::open(path, OpenFlags(request) | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  UniqueNativeHandle owner(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // Reads and writes of a regular file ignore O_NONBLOCK, so only other
  // kinds of file pay the two calls that clear it.
  if (!S_ISREG(info.st_mode) && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return errno;

  // Readers that deny writers still let each other in, so they share; a
  // lock cannot let others write without reading, so that one is exclusive.
  const bool shared = request.share == FileShare::Read || request.share == FileShare::ReadWrite;
  const int lockKind = shared ? LOCK_SH : LOCK_EX;
  int rc = 0;
  do {
    rc = ::flock(fd, lockKind | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;

  if (request.truncate && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) return errno;
  handle = owner.Release();
  return 0;
}

int ReadNativeFile(NativeHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  if (const int injected = InjectedFault(FileOperation::Read)) return injected;
  for (;;) {
    const ssize_t n = ::read(ToFd(handle), buffer, count);
    if (n >= 0) {
      done = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int WriteNativeFile(NativeHandle handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  if (const int injected = InjectedFault(FileOperation::Write)) return injected;
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    const ssize_t n = ::write(ToFd(handle), p, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    p += n;
    written += static_cast<std::size_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return 0;
}

int SeekNativeFile(NativeHandle handle, std::int64_t offset, int origin, std::uint64_t& position) {
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t at = ::lseek(ToFd(handle), static_cast<off_t>(offset), whence);
  if (at < 0) return errno;
  position = static_cast<std::uint64_t>(at);
  return 0;
}

int GetNativeFileLength(NativeHandle handle, std::uint64_t& length) {
  struct stat info {};
  if (::fstat(ToFd(handle), &info) != 0) return errno;
  length = static_cast<std::uint64_t>(info.st_size);
  return 0;
}

int SetNativeFileLength(NativeHandle handle, std::uint64_t length) {
  if (const int injected = InjectedFault(FileOperation::SetLength)) return injected;
  return ::ftruncate(ToFd(handle), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int CloseNativeFile(NativeHandle handle) {
  // The descriptor is gone after close even when it reports an error, so
  // never retry: that could close a descriptor another thread just opened.
  const int injected = InjectedFault(FileOperation::Close);
  const int rc = ::close(ToFd(handle)) == 0 ? 0 : errno;
  return injected != 0 ? injected : rc;
}

int SyncNativeFile(NativeHandle handle) {
  if (const int injected = InjectedFault(FileOperation::Sync)) return injected;
  if (::fsync(ToFd(handle)) == 0) return 0;
  return (errno == EINVAL || errno == EROFS) ? 0 : errno;
}

bool IsSharingViolation(int osError) { return osError == EWOULDBLOCK; }

bool IsRegularNativeFile(NativeHandle handle) {
  struct stat info {};
  return ::fstat(ToFd(handle), &info) == 0 && S_ISREG(info.st_mode);
}

bool CanOpenForReading(const char* path) {
  FileOpenRequest request;
  request.access = FileAccess::Read;
  request.share = FileShare::ReadWrite;
  NativeHandle handle = kNoHandle;
  if (OpenNativeFile(path, request, handle) != 0) return false;
  CloseNativeFile(handle);
  return true;
}

int FileCauseFromOsError(int osError) {
  switch (osError) {
    case 0: return CFileException::none;
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return CFileException::badPath;
    case EMFILE:
    case ENFILE: return CFileException::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return CFileException::accessDenied;
    case EBADF: return CFileException::invalidFile;
    case ESPIPE:
    case EOVERFLOW: return CFileException::badSeek;
    case EIO: return CFileException::hardIO;
    case EWOULDBLOCK: return CFileException::sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return CFileException::diskFull;
    default: return CFileException::genericException;
  }
}

std::string DescribeOsError(int osError) { return std::strerror(osError); }

}  // namespace kelmshore::detail
