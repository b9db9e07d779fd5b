// The machine's standard folders, by the shell folder ids callers know.
#pragma once

#include <kelmshore/platform/types.h>

#include <string>

namespace kelmshore::detail {

enum class KnownFolder {
  AppData = 26,          // the current user's application data
  CommonAppData = 35,    // application data shared by all users
  CommonDocuments = 46,  // documents shared by all users
};

// The folder's current path, not created when missing; E_FAIL when the
// machine has no such folder.
HRESULT GetKnownFolderPath(KnownFolder folder, std::string& path);

}  // namespace kelmshore::detail
