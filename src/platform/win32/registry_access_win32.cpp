// The registry itself, under the local-machine root.
#include "platform/registry_access.h"

#include "platform/win32/windows_sdk.h"

#include <memory>

namespace kelmshore::detail {

// What a RegistryKeyHandle points to: made by OpenRegistryKey, freed by CloseRegistryKey.
struct RegistryKeyState {
  HKEY key = nullptr;
};

namespace {

// The WOW64 flags choose a registry view whatever the bitness of the process; without one, a
// 32-bit process on 64-bit Windows sees the 32-bit view.
REGSAM AccessFor(RegistryView view) {
  switch (view) {
    case RegistryView::ProcessDefault: return KEY_READ;
    case RegistryView::Bits32: return KEY_READ | KEY_WOW64_32KEY;
    case RegistryView::Bits64: return KEY_READ | KEY_WOW64_64KEY;
  }
  return KEY_READ;
}

}  // namespace

int OpenRegistryKey(const char* path, RegistryView view, RegistryKeyHandle& key) {
  key = nullptr;
  // Made first, so that an open key always has its owner.
  auto state = std::make_unique<RegistryKeyState>();
  // A null path counts as an empty one, which opens the root itself.
  const LONG rc = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path != nullptr ? path : "", 0, AccessFor(view), &state->key);
  if (rc != ERROR_SUCCESS) return static_cast<int>(rc);
  key = state.release();
  return 0;
}

// nameChars goes in as the buffer size with the terminator and comes back as the length without
// it, so reset it before each call.
int EnumRegistrySubkey(RegistryKeyHandle key, DWORD index, char* name, DWORD& nameChars) {
  return static_cast<int>(::RegEnumKeyExA(key->key, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr));
}

// With null data only the type and the size are returned.
int QueryRegistryValue(RegistryKeyHandle key, const char* valueName, DWORD& type, BYTE* data, DWORD& dataBytes) {
  return static_cast<int>(::RegQueryValueExA(key->key, valueName, nullptr, &type, data, &dataBytes));
}

void CloseRegistryKey(RegistryKeyHandle key) {
  const std::unique_ptr<RegistryKeyState> state(key);
  ::RegCloseKey(state->key);
}

}  // namespace kelmshore::detail
