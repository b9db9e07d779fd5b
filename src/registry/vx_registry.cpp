/*
 * Answers lookups of files, subkey names and value data. Each registry read opens the key anew and
 * makes one query into a stack buffer. A failure at either step comes back as an empty string,
 * which a value that exists but is empty gives too.
 */
#include <kelmshore/registry/vx_registry.h>

#include "platform/native_file.h"
#include "platform/registry_access.h"

#include <cstring>

namespace {

using kelmshore::detail::RegistryView;
using kelmshore::detail::UniqueRegistryKey;

// The reader's fixed buffers, which callers count on: a longer name or value
// reads as absent.
constexpr DWORD kNameBufferChars = 1024;
constexpr DWORD kDataBufferBytes = 256;

// Zero means the view natural to the process, which is not necessarily the 32-bit one.
RegistryView ViewOf(int use64BitView) {
  return use64BitView == 0 ? RegistryView::ProcessDefault : RegistryView::Bits64;
}

}  // namespace

VX_Registry::VX_Registry() = default;
VX_Registry::VX_Registry(const VX_Registry&) = default;
VX_Registry::~VX_Registry() = default;
VX_Registry& VX_Registry::operator=(const VX_Registry&) = default;

int VX_Registry::CheckFileExists(const CString& path) {
  if (path.IsEmpty()) return 0;
  return kelmshore::detail::CanOpenForReading(path) ? 1 : 0;
}

CString VX_Registry::EnumReg(CString keyPath, int index, int use64BitView) {
  UniqueRegistryKey key;
  if (key.Open(keyPath, ViewOf(use64BitView)) != 0) return CString();
  char name[kNameBufferChars];
  DWORD nameChars = kNameBufferChars;
  // A negative index becomes a huge DWORD, past the last subkey, so it ends an enumeration just as
  // an index too high does.
  if (kelmshore::detail::EnumRegistrySubkey(key.Get(), static_cast<DWORD>(index), name, nameChars) != 0) {
    return CString();
  }
  return CString(name, static_cast<int>(nameChars));
}

CString VX_Registry::GetRegPath(CString keyPath, CString valueName, int use64BitView) {
  UniqueRegistryKey key;
  if (key.Open(keyPath, ViewOf(use64BitView)) != 0) return CString();
  BYTE data[kDataBufferBytes] = {};
  DWORD type = 0;
  DWORD size = kDataBufferBytes;
  if (kelmshore::detail::QueryRegistryValue(key.Get(), valueName, type, data, size) != 0) return CString();
  // The type is not looked at: whatever the value holds, up to its first zero.
  const void* zero = std::memchr(data, 0, kDataBufferBytes);
  // A shorter value without a terminator ends at the buffer's zero fill; 256 bytes with no zero
  // among them are returned whole.
  const DWORD length = zero != nullptr ? static_cast<DWORD>(static_cast<const BYTE*>(zero) - data) : kDataBufferBytes;
  return CString(reinterpret_cast<const char*>(data), static_cast<int>(length));
}
