// The steps of an atomic replacement that are the same on every platform;
// creating the temporary file and committing it are the backends'.
#include "platform/file_replace.h"

#include "platform/os_errors.h"

namespace kelmshore::detail {

int AtomicReplacement::Write(const void* data, std::size_t size) {
  if (m_handle == kNoHandle) return kErrorBadHandle;
  return WriteNativeFile(m_handle, data, size);
}

int AtomicReplacement::CloseHandle() {
  if (m_handle == kNoHandle) return 0;
  if (const int rc = NameTemporary(); rc != 0) return rc;
  const int rc = CloseNativeFile(m_handle);
  m_handle = kNoHandle;
  return rc;
}

}  // namespace kelmshore::detail
