#include <kelmshore/frame/folders.h>

#include <kelmshore/platform/types.h>

#include "platform/known_folders.h"
#include "platform/path.h"

#include <cstring>
#include <string>

namespace {

using kelmshore::detail::kFolderPathTooLong;
using kelmshore::detail::kPathSeparator;
using kelmshore::detail::KnownFolder;

// With a separator at both ends, as the shell is given it.
std::string ProductFolder() {
  std::string folder(1, kPathSeparator);
  folder += "Quarnel";
  folder += kPathSeparator;
  folder += "Veltrane Meridan v12";
  folder += kPathSeparator;
  return folder;
}

// Base, exactly one separator, the product folder, one closing separator.
// The caller's buffer is written only on success.
int ComposeProductPath(KnownFolder base, char* path) {
  std::string result;
  const HRESULT hr = kelmshore::detail::GetPathInKnownFolder(base, ProductFolder(), result);
  if (FAILED(hr)) return hr;
  if (!result.empty() && result.back() != kPathSeparator) result += kPathSeparator;
  if (result.size() > MAX_PATH - 1) return kFolderPathTooLong;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return static_cast<int>(result.size());
}

}  // namespace

int GetAppDataPath(char* path) { return ComposeProductPath(KnownFolder::AppData, path); }
int GetPrgmDataPath(char* path) { return ComposeProductPath(KnownFolder::CommonAppData, path); }
int GetUsersDocPath(char* path) { return ComposeProductPath(KnownFolder::CommonDocuments, path); }
