/*
 * Turns the key text from the command line into a path and view flag for reading, and into names
 * for showing. ParseRegistryKey strips a leading local-machine root, rejects the other roots, then
 * lets the view choose the path. The two results can differ: InView32 changes the path that is
 * read, while the shown name keeps the path as the user gave it.
 */
#include "registry_key.h"

#include "output.h"

#include <kelmshore/platform/cstring.h>

namespace kelmshore::tool {
namespace {

constexpr char kRootName[] = "HKEY_LOCAL_MACHINE";

bool SameName(const std::string& a, const char* b) { return CString(a.c_str()).CompareNoCase(b) == 0; }

std::string FirstName(const std::string& path) { return path.substr(0, path.find('\\')); }

std::string AfterFirstName(const std::string& path) {
  const std::size_t slash = path.find('\\');
  // A text without a backslash has nothing after its first name, so "HKLM" alone gives an empty
  // path: the root itself.
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

// VX_Registry reads the tool's own view or the 64-bit one. The 32-bit view
// of Software\... lies in the 64-bit view under Software\Wow6432Node\..., on
// Windows as in the library's store, so that is where it is read.
std::string InView32(const std::string& path) {
  // Software\X becomes Software\Wow6432Node\X. Keys outside Software, and paths that already go
  // through Wow6432Node, stay as they are, so the name is not inserted twice.
  if (!SameName(FirstName(path), "Software")) return path;
  const std::string rest = AfterFirstName(path);
  if (SameName(FirstName(rest), "Wow6432Node")) return path;
  return FirstName(path) + "\\Wow6432Node" + (rest.empty() ? "" : "\\" + rest);
}

}  // namespace

std::optional<RegistryKey> ParseRegistryKey(const std::string& text, const std::string* view, std::string& error) {
  std::string path = text;
  const std::string root = FirstName(path);
  // Has to be tested before the "HKEY_" prefix below, which this root matches as well.
  if (SameName(root, kRootName) || SameName(root, "HKLM")) {
    path = AfterFirstName(path);
  } else if (CString(root.c_str()).Left(5).CompareNoCase("HKEY_") == 0 || SameName(root, "HKCU") ||
             SameName(root, "HKCR") || SameName(root, "HKU") || SameName(root, "HKCC")) {
    error = "only keys under HKEY_LOCAL_MACHINE can be read, not " + Printable(root);
    return std::nullopt;
  }
  RegistryKey key;
  const bool ownViewIs64 = sizeof(void*) == 8;
  bool shows64;
  if (view == nullptr) {
    key.path = path;
    shows64 = ownViewIs64;
  } else if (*view == "64") {
    key.path = path;
    key.use64BitView = 1;
    shows64 = true;
  } else if (*view == "32") {
    key.path = InView32(path);
    // The redirected path lies in the 64-bit view, hence the flag is 1 although the view shown is
    // 32.
    key.use64BitView = 1;
    shows64 = false;
  } else {
    error = "--view takes 32 or 64, not " + Quoted(*view);
    return std::nullopt;
  }
  key.name = std::string(kRootName) + (path.empty() ? "" : "\\" + path);
  key.view = shows64 ? 64 : 32;
  key.shownName = key.name + (shows64 ? " (64-bit view)" : " (32-bit view)");
  return key;
}

}  // namespace kelmshore::tool
