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

// The shell's code for a path that does not fit in MAX_PATH bytes.
inline constexpr HRESULT kFolderPathTooLong = static_cast<HRESULT>(0x800700CEL);

// The folder's current path (not created when missing) joined with relative
// as the platform joins paths: exactly one separator between the two, however
// many either side brings. E_FAIL when the machine has no such folder;
// kFolderPathTooLong when the platform's join cannot hold the result.
HRESULT GetPathInKnownFolder(KnownFolder folder, const std::string& relative, std::string& path);

}  // namespace kelmshore::detail
