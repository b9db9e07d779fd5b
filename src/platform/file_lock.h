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

  // Creates the lock file when it is missing and waits at most wait for the
  // lock. 0 when held; the sharing violation code (see IsSharingViolation)
  // when the wait ran out; else the OS error.
  int Acquire(const std::string& path, std::chrono::milliseconds wait);
  bool IsHeld() const { return m_handle != kNoHandle; }

 private:
  NativeHandle m_handle = kNoHandle;
};

}  // namespace kelmshore::detail
