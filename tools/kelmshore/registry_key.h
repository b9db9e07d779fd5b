// A key as the user names it on the command line, turned into what
// VX_Registry reads: a path below the local-machine root and a view.
#pragma once

#include <optional>
#include <string>

namespace kelmshore::tool {

struct RegistryKey {
  std::string path;       // below the root, as VX_Registry takes it
  int use64BitView = 0;   // VX_Registry's flag
  std::string name;       // "HKEY_LOCAL_MACHINE\Software\..."
  int view = 64;          // the view read, 32 or 64
  std::string shownName;  // name, then " (64-bit view)"
};

// text: "Software\X", or with "HKLM\" or "HKEY_LOCAL_MACHINE\" in front.
// view: nullptr for the tool's own view, "32" or "64". On failure error says why.
std::optional<RegistryKey> ParseRegistryKey(const std::string& text, const std::string* view, std::string& error);

}  // namespace kelmshore::tool
