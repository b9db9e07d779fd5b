/*
 * Implements the platform file layer on Win32 handles. The I/O calls return 0 or a Windows error
 * code and pass results back through reference parameters, and FileCauseFromOsError and
 * DescribeOsError turn such a code into an exception cause or a text. Opening, reading, writing,
 * resizing, flushing and closing ask InjectedFault first, and a nonzero answer is returned in
 * place of the system's result. Error codes come from the thread's last error, so each is fetched
 * before another API call can overwrite it.
 */
#include "platform/native_file.h"

#include "platform/fault_injection.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_sdk.h"

#include <kelmshore/platform/exceptions.h>

#include <algorithm>
#include <memory>

namespace kelmshore::detail {
namespace {

HANDLE ToHandle(NativeHandle handle) { return reinterpret_cast<HANDLE>(handle); }

int LastError() { return static_cast<int>(::GetLastError()); }

DWORD AccessOf(FileAccess access) {
  switch (access) {
    case FileAccess::Read: return GENERIC_READ;
    case FileAccess::Write: return GENERIC_WRITE;
    case FileAccess::ReadWrite: return GENERIC_READ | GENERIC_WRITE;
  }
  return GENERIC_READ;
}

// An open that denies nobody also lets others replace the file by a rename,
// as an atomic save does; on POSIX a rename never asks the openers.
DWORD ShareOf(FileShare share) {
  switch (share) {
    case FileShare::None: return 0;
    case FileShare::Read: return FILE_SHARE_READ;
    case FileShare::Write: return FILE_SHARE_WRITE;
    case FileShare::ReadWrite: return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  }
  // Reached only by a value not listed above; 0 shares nothing.
  return 0;
}

// The sharing check comes before any truncation, so a file another opener
// holds is never cut.
DWORD DispositionOf(const FileOpenRequest& request) {
  // With create, a missing file is made; without it, the open fails. OPEN_ALWAYS keeps the content
  // of an existing file, CREATE_ALWAYS empties it.
  if (request.create) return request.truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
  // TRUNCATE_EXISTING requires write access, so it fails together with FileAccess::Read.
  return request.truncate ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

// FormatMessage's buffer, freed with LocalFree.
struct LocalBuffer {
  void operator()(char* text) const { ::LocalFree(text); }
};

// ReadFile and WriteFile take a DWORD count.
DWORD ChunkOf(std::size_t count) { return static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000u)); }

}  // namespace

// handle is set to kNoHandle before anything can fail, so after an error the caller never holds a
// stale value.
int OpenNativeFile(const char* path, const FileOpenRequest& request, NativeHandle& handle) {
  handle = kNoHandle;
  // A null or empty path is answered as a missing file, before the fault seam or the system is
  // asked.
  if (path == nullptr || *path == '\0') return ERROR_FILE_NOT_FOUND;
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  // A child process inherits a handle only if it was created with this flag set to TRUE. The null
  // descriptor keeps the default access list.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // A folder cannot be opened this way: it fails with access denied.
  const HANDLE file = ::CreateFileA(path, AccessOf(request.access), ShareOf(request.share),
                                    request.inherit ? &inheritable : nullptr, DispositionOf(request),
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFile signals failure with INVALID_HANDLE_VALUE, not with null.
  if (file == INVALID_HANDLE_VALUE) return LastError();
  handle = reinterpret_cast<NativeHandle>(file);
  return 0;
}

// One call makes one ReadFile, so done may be less than count: a count of 0x50000000 is cut to
// 0x40000000 by ChunkOf. Callers that need all the bytes must loop. A result of 0 with done at 0
// means the end of the data when count was not zero.
int ReadNativeFile(NativeHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  if (const int injected = InjectedFault(FileOperation::Read)) return injected;
  DWORD read = 0;
  if (!::ReadFile(ToHandle(handle), buffer, ChunkOf(count), &read, nullptr)) {
    const int error = LastError();
    // The writer of a pipe went away: the end of the data.
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : error;
  }
  done = read;
  return 0;
}

// Loops until all of count is written: 0x50000000 bytes go out as 0x40000000 and then 0x10000000,
// if the system takes each chunk whole. After an error, written still tells how many bytes went
// out before it. A count of 0 succeeds without calling WriteFile.
int WriteNativeFile(NativeHandle handle, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  if (const int injected = InjectedFault(FileOperation::Write)) return injected;
  const auto* p = static_cast<const char*>(buffer);
  while (count > 0) {
    DWORD done = 0;
    if (!::WriteFile(ToHandle(handle), p, ChunkOf(count), &done, nullptr)) return LastError();
    // A success that wrote nothing would keep this loop running forever, so it is reported as a
    // full disk.
    if (done == 0) return ERROR_DISK_FULL;
    p += done;
    written += done;
    count -= done;
  }
  return 0;
}

int SeekNativeFile(NativeHandle handle, std::int64_t offset, int origin, std::uint64_t& position) {
  // 1 is the current position and 2 the end; any other origin counts from the start. A negative
  // offset moves back, and a target before the start of the file is an error that leaves position
  // unset.
  const DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER at;
  if (!::SetFilePointerEx(ToHandle(handle), distance, &at, method)) return LastError();
  position = static_cast<std::uint64_t>(at.QuadPart);
  return 0;
}

// Asks for the size without moving the file pointer; length is written only on success.
int GetNativeFileLength(NativeHandle handle, std::uint64_t& length) {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(ToHandle(handle), &size)) return LastError();
  length = static_cast<std::uint64_t>(size.QuadPart);
  return 0;
}

// A smaller length cuts the file and a larger one extends it. After a cut the file pointer may
// stand beyond the new end.
int SetNativeFileLength(NativeHandle handle, std::uint64_t length) {
  if (const int injected = InjectedFault(FileOperation::SetLength)) return injected;
  // Sets the end without moving the file pointer, as ftruncate does.
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (!::SetFileInformationByHandle(ToHandle(handle), FileEndOfFileInfo, &end, sizeof end)) return LastError();
  return 0;
}

int CloseNativeFile(NativeHandle handle) {
  // The handle is gone after CloseHandle whatever it reports: never retry.
  const int injected = InjectedFault(FileOperation::Close);
  // Closes even when a fault is injected, so that a simulated failure does not leak the handle.
  // The injected code then wins over the real result.
  const int rc = ::CloseHandle(ToHandle(handle)) ? 0 : LastError();
  return injected != 0 ? injected : rc;
}

int SyncNativeFile(NativeHandle handle) {
  if (const int injected = InjectedFault(FileOperation::Sync)) return injected;
  if (::FlushFileBuffers(ToHandle(handle))) return 0;
  const int error = LastError();
  // A handle without write access has nothing to flush; consoles and pipes
  // cannot be flushed.
  if (error == ERROR_ACCESS_DENIED) return 0;
  // These codes are forgiven only when the handle is not a disk file; for a disk file they reach
  // the caller as a failed sync.
  if ((error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) &&
      ::GetFileType(ToHandle(handle)) != FILE_TYPE_DISK) {
    return 0;
  }
  return error;
}

// The first code means that another open denies the access, the second that another handle has
// locked the byte range.
bool IsSharingViolation(int osError) { return osError == ERROR_SHARING_VIOLATION || osError == ERROR_LOCK_VIOLATION; }

// A folder's handle also reports FILE_TYPE_DISK, so the attributes have to rule folders out. If
// they cannot be read, the answer is false.
bool IsRegularNativeFile(NativeHandle handle) {
  if (::GetFileType(ToHandle(handle)) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileInformationByHandle(ToHandle(handle), &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Gives one answer for a missing, a denied and a locked file: false. It opens the file itself
// instead of through OpenNativeFile, so it does not pass the fault seam. The answer holds only for
// the moment of the call.
bool CanOpenForReading(const char* path) {
  // Closed at once: the content is neither read nor changed.
  const win32::UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid();
}

// Several system codes fall together into one cause, so the exact error cannot be recovered from
// the result; keep osError as well where the detail matters. A code without a case becomes
// genericException.
int FileCauseFromOsError(int osError) {
  switch (osError) {
    case NO_ERROR: return CFileException::none;
    case ERROR_FILE_NOT_FOUND: return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_NETPATH: return CFileException::badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return CFileException::tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: return CFileException::accessDenied;
    case ERROR_INVALID_HANDLE: return CFileException::invalidFile;
    case ERROR_CURRENT_DIRECTORY: return CFileException::removeCurrentDir;
    case ERROR_CANNOT_MAKE: return CFileException::directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return CFileException::badSeek;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND: return CFileException::hardIO;
    // Kept apart from the lock violation here, though IsSharingViolation treats both alike.
    case ERROR_SHARING_VIOLATION: return CFileException::sharingViolation;
    case ERROR_LOCK_VIOLATION: return CFileException::lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return CFileException::diskFull;
    case ERROR_HANDLE_EOF: return CFileException::endOfFile;
    default: return CFileException::genericException;
  }
}

std::string DescribeOsError(int osError) {
  char* text = nullptr;
  // With ALLOCATE_BUFFER the text parameter is really the address of a pointer, hence the cast.
  // IGNORE_INSERTS leaves marks such as %1 in the text, since no arguments are supplied for them.
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(osError), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // Takes ownership before the early return below; a null pointer is not passed to the deleter.
  const std::unique_ptr<char, LocalBuffer> owner(text);
  if (length == 0 || text == nullptr) return "error " + std::to_string(osError);
  std::string message(text, length);
  // The system's texts end in a full stop and a line break.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  // Only line breaks and spaces were stripped; a final full stop stays.
  return message;
}

}  // namespace kelmshore::detail
