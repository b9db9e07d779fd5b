// Read access to the registry's local-machine root, in the shape of the
// Windows calls: open a key in a view, the name of the subkey at a position,
// a value's type and data. Text crosses in the active code page. Windows
// reads its registry (win32/); elsewhere the registry layer's store of
// registry export files stands in (src/registry/registry_store.cpp).
// Every function returns 0 or one of the error codes below.
#pragma once

#include <kelmshore/platform/types.h>

namespace kelmshore::detail {

// The codes Windows gives for the same failures.
inline constexpr int kRegistryNotFound = 2;       // no such key or value
inline constexpr int kRegistryBadPath = 161;      // a key path that cannot name a key
inline constexpr int kRegistryMoreData = 234;     // the buffer is too small
inline constexpr int kRegistryNoMoreItems = 259;  // no subkey at that position

enum class RegistryView {
  ProcessDefault,  // the view of the process's own word size
  Bits32,          // Software\... is read from Software\Wow6432Node\...
  Bits64,          // the keys as they are
};

struct RegistryKeyState;
using RegistryKeyHandle = RegistryKeyState*;

// path: key names below the root separated by backslashes; empty for the root.
int OpenRegistryKey(const char* path, RegistryView view, RegistryKeyHandle& key);
// On entry nameChars is the buffer's size, which must hold the name and its
// terminating zero; on success it is the name's length.
int EnumRegistrySubkey(RegistryKeyHandle key, DWORD index, char* name, DWORD& nameChars);
// An empty valueName reads the key's unnamed value. On entry dataBytes is the
// buffer's size; afterwards the data's size (also when it did not fit).
int QueryRegistryValue(RegistryKeyHandle key, const char* valueName, DWORD& type, BYTE* data, DWORD& dataBytes);
void CloseRegistryKey(RegistryKeyHandle key);

// Owns an open key and closes it.
class UniqueRegistryKey {
 public:
  UniqueRegistryKey() = default;
  ~UniqueRegistryKey() {
    if (m_key != nullptr) CloseRegistryKey(m_key);
  }
  UniqueRegistryKey(const UniqueRegistryKey&) = delete;
  UniqueRegistryKey& operator=(const UniqueRegistryKey&) = delete;
  int Open(const char* path, RegistryView view) { return OpenRegistryKey(path, view, m_key); }
  RegistryKeyHandle Get() const { return m_key; }

 private:
  RegistryKeyHandle m_key = nullptr;
};

}  // namespace kelmshore::detail
