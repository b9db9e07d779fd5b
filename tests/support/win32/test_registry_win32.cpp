/*
 * Copies a folder's .reg files into the machine's real HKEY_LOCAL_MACHINE, in the 64-bit view.
 * ApplyStoreToRegistry first clears what earlier calls noted, then parses the files in name order
 * and passes each change to Apply. Apply notes in the caller's set the key the case owns, and
 * RemoveTestKeys deletes just the noted keys, so the same set must be passed every time.
 */
#include "support/test_registry.h"

#include "registry/reg_file.h"
#include "support/test_support.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kelmshore::test {
namespace {

constexpr REGSAM kView64 = KEY_WOW64_64KEY;

std::string Join(const std::vector<std::string>& names, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count && i < names.size(); ++i) path += (i == 0 ? "" : "\\") + names[i];
  return path;
}

// The key a case's key lies in that is the case's own: below Software (or
// Software\Wow6432Node) the next name, elsewhere the first one. Empty for
// keys no case may remove.
std::string OwnKeyOf(const std::vector<std::string>& names) {
  const auto is = [](const std::string& name, const char* wanted) {
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, wanted, -1) == CSTR_EQUAL;
  };
  // With names Software, Quarnel, Lindqvart the depth is 2 and the result Software\Quarnel; with
  // Wow6432Node second it is 3. Software alone is shorter than its depth of 2 and gives the empty
  // string.
  std::size_t depth = 1;
  if (!names.empty() && is(names[0], "Software")) depth = names.size() > 1 && is(names[1], "Wow6432Node") ? 3 : 2;
  return names.size() < depth ? std::string() : Join(names, depth);
}

std::wstring Wide(const std::string& utf8) {
  // The explicit length means no terminator is added or counted; empty input gives size 0 and an
  // empty result.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// The tree call empties the opened key but leaves the key itself, which the last call then deletes
// by path; a key that cannot be opened is skipped.
void RemoveKey(const std::string& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | kView64, &key) != ERROR_SUCCESS) return;
  ::RegDeleteTreeA(key, nullptr);
  ::RegCloseKey(key);
  ::RegDeleteKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), kView64, 0);
}

void Apply(const kelmshore::detail::RegKeyChange& change, std::set<std::string>& written) {
  const std::string path = Join(change.path, change.path.size());
  if (change.remove) {
    RemoveKey(path);
    return;
  }
  const std::string own = OwnKeyOf(change.path);
  // Without a key of the case's own nothing is created, since RemoveTestKeys would have no noted
  // key to delete later.
  if (own.empty()) return;
  HKEY key = nullptr;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView64, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  written.insert(own);
  for (const kelmshore::detail::RegValueChange& value : change.values) {
    if (!value.value) {
      ::RegDeleteValueA(key, value.name.c_str());
    } else if (kelmshore::detail::IsRegistryTextType(value.value->type)) {
      const std::wstring text = Wide(value.value->data);
      ::RegSetValueExW(key, Wide(value.name).c_str(), 0, value.value->type, reinterpret_cast<const BYTE*>(text.data()),
                       static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    } else {
      ::RegSetValueExW(key, Wide(value.name).c_str(), 0, value.value->type,
                       reinterpret_cast<const BYTE*>(value.value->data.data()),
                       static_cast<DWORD>(value.value->data.size()));
    }
  }
  ::RegCloseKey(key);
}

}  // namespace

void RemoveTestKeys(std::set<std::string>& written) {
  for (const std::string& path : written) RemoveKey(path);
  written.clear();
}

void ApplyStoreToRegistry(const std::string& folder, std::set<std::string>& written) {
  RemoveTestKeys(written);
  std::vector<std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (item.is_regular_file() && name.size() > 4 && name[0] != '.' && name.substr(name.size() - 4) == ".reg") {
      files.push_back(item.path().string());
    }
  }
  // Directory order is unspecified; sorting lets a later name's change win, as 60-x.reg over
  // 50-x.reg.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    for (const auto& change : kelmshore::detail::ParseRegFile(ReadFileBytes(file))) Apply(change, written);
  }
}

// The step is not called.
int RunUnprivileged(const std::function<int()>&) { return -1; }

}  // namespace kelmshore::test
