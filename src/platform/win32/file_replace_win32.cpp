#include "platform/file_replace_os.h"

#include "platform/os_errors.h"
#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail::os {
namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// Symbolic links and junctions: the final path of what they open.
std::string ResolveLinks(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const HANDLE file =
      ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char buffer[MAX_PATH + 8];
  const DWORD length = ::GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  ::CloseHandle(file);
  if (length == 0 || length >= sizeof buffer) return path;
  const std::string resolved(buffer, length);
  // The answer comes in the \\?\ form; the narrow calls want it plain.
  if (resolved.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + resolved.substr(8);
  if (resolved.compare(0, 4, "\\\\?\\") == 0) return resolved.substr(4);
  return resolved;
}

// Both separators count, as they do for the OS, and so does the colon of a
// drive-relative path (C:name).
std::size_t NameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// The permissions kept are the attributes (hidden, archive, ...); the new
// file takes the folder's access list.
int InspectReplaceTarget(const std::string& target, std::uint32_t& permissions) {
  permissions = FILE_ATTRIBUTE_NORMAL;
  const DWORD existing = ::GetFileAttributesA(target.c_str());
  if (existing == INVALID_FILE_ATTRIBUTES) return 0;
  if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return kErrorIsFolder;
  // Checked by attribute too: an administrator's open gets past it, but the
  // rename would not.
  if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return kErrorAccessDenied;
  // An access list that denies writing fails here as the write would.
  const HANDLE file =
      ::CreateFileA(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  ::CloseHandle(file);
  const DWORD kept =
      existing & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  if (kept != 0) permissions = kept;
  return 0;
}

int CreateNewFile(const std::string& path, std::uint32_t permissions, NativeHandle& handle) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, permissions, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int error = LastError();
    return error == ERROR_ALREADY_EXISTS ? kErrorAlreadyExists : error;
  }
  handle = reinterpret_cast<NativeHandle>(file);
  return 0;
}

int SyncFileByName(const std::string& path) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const int rc = SyncNativeFile(reinterpret_cast<NativeHandle>(file));
  ::CloseHandle(file);
  return rc;
}

// Write-through returns only once the rename is on the disk, which stands in
// for the folder sync.
int RenameOver(const std::string& from, const std::string& to, bool durable) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING;
  if (durable) flags |= MOVEFILE_WRITE_THROUGH;
  return ::MoveFileExA(from.c_str(), to.c_str(), flags) ? 0 : LastError();
}

int SyncAfterRename(const std::string&) { return 0; }

void RemoveFile(const std::string& path) { ::DeleteFileA(path.c_str()); }

}  // namespace kelmshore::detail::os
