#include "platform/file_lock.h"

#include "platform/fault_injection.h"
#include "platform/os_errors.h"
#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail {

// The lock is an open that shares nothing. The file is created with the
// folder's inherited access, which in the user's profile is the user's
// alone.
int TryLockFile(const char* path, NativeHandle& handle) {
  handle = kNoHandle;
  if (path == nullptr || *path == '\0') return ERROR_FILE_NOT_FOUND;
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  // A link is opened as itself, never followed, and then refused.
  const HANDLE file = ::CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
  UniqueNativeHandle owner(reinterpret_cast<NativeHandle>(file));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return static_cast<int>(::GetLastError());
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE;
  if ((info.dwFileAttributes & kNotPlain) != 0 || ::GetFileType(file) != FILE_TYPE_DISK) return kErrorNotOwnLockFile;
  handle = owner.Release();
  return 0;
}

std::string UserLockFileName(const std::string& path) {
  char user[257] = {};
  DWORD size = sizeof user;
  return path + "-" + (::GetUserNameA(user, &size) ? user : "user");
}

}  // namespace kelmshore::detail
