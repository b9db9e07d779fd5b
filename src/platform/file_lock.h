// An advisory lock held through a lock file: it guards work that spans
// several opens of another file, and the OS releases it when the holder's
// process ends, however it ends.
#pragma once

#include "platform/native_file.h"

#include <chrono>
#include <string>

namespace kelmshore::detail {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();  // releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Creates the lock file when it is missing, readable by this user alone,
  // and waits at most wait for the lock. 0 when held; the sharing violation
  // code (see IsSharingViolation) when the wait ran out;
  // kErrorNotOwnLockFile, at once, when what lies at path is not a regular
  // file of this user's (another user could hold it for ever, and a link
  // could point anywhere); else the OS error.
  int Acquire(const std::string& path, std::chrono::milliseconds wait);
  bool IsHeld() const { return m_handle != kNoHandle; }

 private:
  NativeHandle m_handle = kNoHandle;
};

// A lock file name beside path that is this user's alone, for when path is
// another's: programs of one user still exclude each other there.
std::string UserLockFileName(const std::string& path);

// The backend's part: opens path as FileLock::Acquire describes and tries
// the lock once, without waiting.
int TryLockFile(const char* path, NativeHandle& handle);

}  // namespace kelmshore::detail
