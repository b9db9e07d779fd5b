// The OS file calls under CFile, CStdioFile and the library's own file work.
// Every function returns 0 or the OS error code (errno on POSIX, GetLastError
// on Windows; os_errors.h names the ones portable code compares with).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelmshore::detail {

using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

enum class FileAccess { Read, Write, ReadWrite };

// What an open lets other openers do meanwhile, as the Windows sharing modes
// say. POSIX emulates them with advisory locks taken without waiting: an
// exclusive lock for None and Write, a shared one for Read and ReadWrite.
enum class FileShare {
  None,       // nobody else may open it
  Read,       // others may read it, not write it
  Write,      // others may write it, not read it
  ReadWrite,  // others may read and write it
};

struct FileOpenRequest {
  FileAccess access = FileAccess::Read;
  bool create = false;    // create it when missing
  bool truncate = false;  // cut it to zero length, once the lock is held
  FileShare share = FileShare::None;
  bool inherit = false;  // handed to child processes
};

// Opening a folder fails. A lock conflict gives the code IsSharingViolation accepts.
int OpenNativeFile(const char* path, const FileOpenRequest& request, NativeHandle& handle);
int ReadNativeFile(NativeHandle handle, void* buffer, std::size_t count, std::size_t& done);
// Writes everything or fails; written says how much reached the file first.
int WriteNativeFile(NativeHandle handle, const void* buffer, std::size_t count, std::size_t& written);
inline int WriteNativeFile(NativeHandle handle, const void* buffer, std::size_t count) {
  std::size_t written = 0;
  return WriteNativeFile(handle, buffer, count, written);
}
int SeekNativeFile(NativeHandle handle, std::int64_t offset, int origin, std::uint64_t& position);
int GetNativeFileLength(NativeHandle handle, std::uint64_t& length);
int SetNativeFileLength(NativeHandle handle, std::uint64_t length);
int CloseNativeFile(NativeHandle handle);
// Asks the OS to put the file's data on the device; files that cannot be
// synced (devices, pipes) count as synced.
int SyncNativeFile(NativeHandle handle);

bool IsSharingViolation(int osError);
// Whether the open file is a regular file (not a device, pipe or socket).
bool IsRegularNativeFile(NativeHandle handle);
// Whether the file exists and this process may open it for reading now,
// letting others read and write it meanwhile. Folders give false.
bool CanOpenForReading(const char* path);
// The CFileException cause of an OS error.
int FileCauseFromOsError(int osError);
// The OS's own words for an error code.
std::string DescribeOsError(int osError);

// Owns a handle and closes it, ignoring errors, unless released.
class UniqueNativeHandle {
 public:
  UniqueNativeHandle() = default;
  explicit UniqueNativeHandle(NativeHandle handle) : m_handle(handle) {}
  ~UniqueNativeHandle() {
    if (m_handle != kNoHandle) CloseNativeFile(m_handle);
  }
  UniqueNativeHandle(const UniqueNativeHandle&) = delete;
  UniqueNativeHandle& operator=(const UniqueNativeHandle&) = delete;
  NativeHandle Get() const { return m_handle; }
  NativeHandle Release() {
    const NativeHandle h = m_handle;
    m_handle = kNoHandle;
    return h;
  }

 private:
  NativeHandle m_handle = kNoHandle;
};

}  // namespace kelmshore::detail
