// Names for the OS error codes that portable code and tests compare with:
// errno values on POSIX, GetLastError values on Windows.
#pragma once

#if defined(_WIN32)
#include <windef.h>
#include <winerror.h>
#else
#include <cerrno>
#endif

namespace kelmshore::detail {

#if defined(_WIN32)
inline constexpr int kErrorFileNotFound = ERROR_FILE_NOT_FOUND;
inline constexpr int kErrorPathNotFound = ERROR_PATH_NOT_FOUND;  // a folder on the way is missing
inline constexpr int kErrorAccessDenied = ERROR_ACCESS_DENIED;
inline constexpr int kErrorIsFolder = ERROR_ACCESS_DENIED;  // what opening a folder as a file gives
inline constexpr int kErrorInvalidArgument = ERROR_INVALID_PARAMETER;
inline constexpr int kErrorIllegalSequence = ERROR_NO_UNICODE_TRANSLATION;
inline constexpr int kErrorBadHandle = ERROR_INVALID_HANDLE;
inline constexpr int kErrorAlreadyExists = ERROR_FILE_EXISTS;
inline constexpr int kErrorDiskFull = ERROR_DISK_FULL;
inline constexpr int kErrorDeviceIo = ERROR_IO_DEVICE;
inline constexpr int kErrorSharingViolation = ERROR_SHARING_VIOLATION;
inline constexpr int kErrorNotOwnLockFile = ERROR_NOT_OWNER;  // a lock file that is not the caller's to lock
#else
inline constexpr int kErrorFileNotFound = ENOENT;
inline constexpr int kErrorPathNotFound = ENOENT;
inline constexpr int kErrorAccessDenied = EACCES;
inline constexpr int kErrorIsFolder = EISDIR;
inline constexpr int kErrorInvalidArgument = EINVAL;
inline constexpr int kErrorIllegalSequence = EILSEQ;
inline constexpr int kErrorBadHandle = EBADF;
inline constexpr int kErrorAlreadyExists = EEXIST;
inline constexpr int kErrorDiskFull = ENOSPC;
inline constexpr int kErrorDeviceIo = EIO;
inline constexpr int kErrorSharingViolation = EWOULDBLOCK;  // the file lock that stands in for sharing modes
inline constexpr int kErrorNotOwnLockFile = EPERM;          // a lock file that is not the caller's to lock
#endif

}  // namespace kelmshore::detail
