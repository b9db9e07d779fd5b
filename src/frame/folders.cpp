#include <kelmshore/frame/folders.h>

#include <kelmshore/platform/types.h>

#include "platform/known_folders.h"
#include "platform/path.h"

#include <cstring>
#include <string>

namespace {

using kelmshore::detail::kPathSeparator;
using kelmshore::detail::KnownFolder;

// The code the shell gives for a path that does not fit.
constexpr HRESULT kPathTooLong = static_cast<HRESULT>(0x800700CEL);

std::string ProductFolder() {
  std::string folder = "Quarnel";
  folder += kPathSeparator;
  folder += "Veltrane Meridan v12";
  folder += kPathSeparator;
  return folder;
}

// Base, exactly one separator, the product folder, one closing separator.
int ComposeProductPath(KnownFolder base, char* path) {
  std::string result;
  const HRESULT hr = kelmshore::detail::GetKnownFolderPath(base, result);
  if (FAILED(hr)) return hr;
  if (!result.empty() && result.back() != kPathSeparator) result += kPathSeparator;
  result += ProductFolder();
  if (result.size() > MAX_PATH - 1) return kPathTooLong;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return static_cast<int>(result.size());
}

}  // namespace

int GetAppDataPath(char* path) { return ComposeProductPath(KnownFolder::AppData, path); }
int GetPrgmDataPath(char* path) { return ComposeProductPath(KnownFolder::CommonAppData, path); }
int GetUsersDocPath(char* path) { return ComposeProductPath(KnownFolder::CommonDocuments, path); }
