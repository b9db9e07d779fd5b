// Owns a handle that a backend opens for its own checks; closed without
// passing the file layer's fault seam, so faults fall on the same steps as
// on POSIX.
#pragma once

#include "platform/win32/windows_sdk.h"

namespace kelmshore::detail::win32 {

class UniqueHandle {
 public:
  explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
  ~UniqueHandle() {
    if (Valid()) ::CloseHandle(m_handle);
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }
  // Gives the handle up to a new owner.
  HANDLE Release() {
    const HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }

 private:
  HANDLE m_handle;
};

}  // namespace kelmshore::detail::win32
