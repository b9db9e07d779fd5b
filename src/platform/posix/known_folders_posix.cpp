// XDG base directories stand in for the shell folders.
#include "platform/known_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kelmshore::detail {
namespace {

// Turns a known folder and a relative name into a full path, taking the folder from the
// environment, the password database or a fixed default. GetPathInKnownFolder gets the base from
// GetKnownFolderPath, which asks HomeFolder only when XDG_DATA_HOME is not absolute. Nothing here
// checks that the resulting path exists.
bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool HomeFolder(std::string& home) {
  const char* fromEnvironment = std::getenv("HOME");
  if (IsAbsolute(fromEnvironment)) {
    home = fromEnvironment;
    return true;
  }
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  // The strings of entry lie in buffer, so pw_dir must be copied into home before buffer goes.
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      !IsAbsolute(found->pw_dir)) {
    return false;
  }
  home = found->pw_dir;
  return true;
}

// The first absolute entry of a colon-separated list.
bool FirstAbsoluteEntry(const char* list, std::string& entry) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view item = rest.substr(0, colon);
    if (!item.empty() && item[0] == '/') {
      // Relative and empty items are passed over: "rel::/opt/share:/usr/share" gives "/opt/share".
      // Without a match entry stays untouched.
      entry.assign(item);
      return true;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

HRESULT GetKnownFolderPath(KnownFolder folder, std::string& path) {
  switch (folder) {
    case KnownFolder::AppData: {
      const char* dataHome = std::getenv("XDG_DATA_HOME");
      if (IsAbsolute(dataHome)) {
        path = dataHome;
        return S_OK;
      }
      std::string home;
      if (!HomeFolder(home)) return E_FAIL;
      // home is absolute here, so never empty, and back() is valid; a home of "/" gives
      // "/.local/share".
      path = home + (home.back() == '/' ? "" : "/") + ".local/share";
      return S_OK;
    }
    case KnownFolder::CommonAppData:
      if (!FirstAbsoluteEntry(std::getenv("XDG_DATA_DIRS"), path)) path = "/usr/local/share";
      return S_OK;
    case KnownFolder::CommonDocuments: path = "/home/Shared"; return S_OK;
  }
  return E_FAIL;
}

}  // namespace

HRESULT GetPathInKnownFolder(KnownFolder folder, const std::string& relative, std::string& path) {
  std::string base;
  if (const HRESULT hr = GetKnownFolderPath(folder, base); FAILED(hr)) return hr;
  // Leading slashes go, so "/a/b" under "/usr/local/share" gives "/usr/local/share/a/b"; an empty
  // or all-slash name gives the folder with its closing slash.
  const std::size_t start = relative.find_first_not_of('/');
  if (!base.empty() && base.back() != '/') base += '/';
  if (start != std::string::npos) base.append(relative, start, std::string::npos);
  path = std::move(base);
  return S_OK;
}

}  // namespace kelmshore::detail
