// The shell's folders, joined as the shell joins paths.
#include "platform/known_folders.h"

#include "platform/win32/windows_sdk.h"

#include <shlobj.h>
#include <shlwapi.h>

namespace kelmshore::detail {

HRESULT GetPathInKnownFolder(KnownFolder folder, const std::string& relative, std::string& path) {
  char buffer[MAX_PATH] = {};
  // No owner window, no token, flag 0: the folder's current path, and no
  // creation flag in the id, so nothing is created.
  const HRESULT hr = ::SHGetFolderPathA(nullptr, static_cast<int>(folder), nullptr, 0, buffer);
  if (FAILED(hr)) return hr;
  // A success that names no folder would make the path relative to the
  // current directory.
  if (buffer[0] == '\0') return E_FAIL;
  if (!::PathAppendA(buffer, relative.c_str())) return kFolderPathTooLong;
  path = buffer;
  return S_OK;
}

}  // namespace kelmshore::detail
