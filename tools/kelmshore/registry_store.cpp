/*
 * Reads registry values with their type and raw data, and reports on the folder of export files
 * behind the registry. QueryTypedValue fetches the bytes, and ValueLines turns them into text,
 * trying RegistryNumber first and falling back to hexadecimal. InspectStore and FileThatWritesKey
 * go around the key interface: they list the store's files, read each one and parse it again on
 * every call, so nothing is cached between calls.
 */
#include "registry_store.h"

#include "platform/registry_access.h"
#include "platform/registry_files.h"
#include "registry/reg_file.h"
#include "registry/registry_tree.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>

#include <cstdio>

namespace kelmshore::tool {
namespace {

using detail::RegistryView;

constexpr std::uint32_t kDword = 4;
constexpr std::uint32_t kQword = 11;

std::string HexBytes(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // A space, two digits and the terminator just fit. The first pair has no space before it, so
    // the bytes 0a 01 give "0a 01".
    char pair[4];
    std::snprintf(pair, sizeof pair, "%s%02x", text.empty() ? "" : " ", static_cast<unsigned char>(c));
    text += pair;
  }
  return text;
}

}  // namespace

bool QueryTypedValue(const RegistryKey& key, const std::string& valueName, TypedValue& value) {
  detail::UniqueRegistryKey open;
  if (open.Open(key.path.c_str(), key.use64BitView != 0 ? RegistryView::Bits64 : RegistryView::ProcessDefault) != 0) {
    return false;
  }
  DWORD type = 0;
  DWORD size = 0;
  BYTE none = 0;
  // The first call offers room for no bytes and serves to learn the size, so "more data" is an
  // expected answer here and not a failure.
  int rc = detail::QueryRegistryValue(open.Get(), valueName.c_str(), type, &none, size);
  if (rc != 0 && rc != detail::kRegistryMoreData) return false;
  std::string data(size, '\0');
  if (size > 0) {
    rc = detail::QueryRegistryValue(open.Get(), valueName.c_str(), type, reinterpret_cast<BYTE*>(data.data()), size);
    if (rc != 0) return false;
  }
  value.type = type;
  // The second call takes size by reference and may lower it; the cut keeps the buffer's unused
  // zeros out of the data.
  value.data = data.substr(0, size);
  return true;
}

std::string RegistryTypeName(std::uint32_t type) {
  // Indexed by the type number, so the order is fixed: REG_DWORD must stay at 4 and REG_QWORD at
  // 11.
  static const char* const kNames[] = {"REG_NONE",
                                       "REG_SZ",
                                       "REG_EXPAND_SZ",
                                       "REG_BINARY",
                                       "REG_DWORD",
                                       "REG_DWORD_BIG_ENDIAN",
                                       "REG_LINK",
                                       "REG_MULTI_SZ",
                                       "REG_RESOURCE_LIST",
                                       "REG_FULL_RESOURCE_DESCRIPTOR",
                                       "REG_RESOURCE_REQUIREMENTS_LIST",
                                       "REG_QWORD"};
  if (type < sizeof kNames / sizeof kNames[0]) return kNames[type];
  return "type " + std::to_string(type);
}

bool RegistryNumber(const TypedValue& value, std::uint64_t& number) {
  // Type and length must both fit. A REG_DWORD with three bytes is no number, and ValueLines shows
  // its bytes instead.
  if (!(value.type == kDword && value.data.size() == 4) && !(value.type == kQword && value.data.size() == 8))
    return false;
  number = 0;  // little-endian
  // Runs from the last byte to the first: 01 0a 00 00 gives 0, 0, 0x0a and then 0xa01, which is
  // 2561.
  for (std::size_t i = value.data.size(); i-- > 0;) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
  return true;
}

std::vector<std::string> ValueLines(const TypedValue& value) {
  std::uint64_t n = 0;
  if (RegistryNumber(value, n)) {
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(n));
    return {std::to_string(n) + " (" + hex + ")"};
  }
  if (value.type == kRegistryMultiString) {
    // Strings each ending in a zero, the list ending in an empty one.
    std::vector<std::string> strings;
    std::size_t at = 0;
    while (at < value.data.size()) {
      std::size_t end = value.data.find('\0', at);
      // A last string without its zero is still taken, up to the end of the data.
      if (end == std::string::npos) end = value.data.size();
      // For "a", zero, "bc", zero, zero the strings start at 0 and 2; at 5 the next zero is found
      // at once, and that empty string ends the list.
      if (end == at) break;
      strings.push_back(value.data.substr(at, end - at));
      at = end + 1;
    }
    return strings;
  }
  // Without a zero, find gives npos and substr keeps the whole text.
  if (value.type == 1 || value.type == 2) return {value.data.substr(0, value.data.find('\0'))};
  return {HexBytes(value.data)};
}

StoreReport InspectStore() {
  StoreReport report;
  report.folder = detail::RegistryStoreFolder();
  const char* variable = std::getenv("KELMSHORE_REGISTRY_DIR");
  // Being set is not enough: the folder the library reports must equal the variable, so the report
  // does not credit a setting that was not used.
  report.fromEnvironment = variable != nullptr && *variable != '\0' && report.folder == variable;
  // The listing says nothing of a folder it cannot open: look for itself.
  if (DIR* folder = ::opendir(report.folder.c_str())) {
    ::closedir(folder);
    report.listed = true;
  }
  std::string bytes;
  for (const std::string& path : detail::ListRegistryStoreFiles(report.folder)) {
    StoreFile file;
    file.path = path;
    file.read = detail::ReadRegistryStoreFile(path, bytes);
    if (file.read) {
      std::vector<detail::RegFileSkip> skipped;
      file.keys = detail::ParseRegFile(bytes, &skipped).size();
      for (detail::RegFileSkip& skip : skipped) file.skipped.push_back({skip.line, std::move(skip.reason)});
    }
    report.files.push_back(std::move(file));
  }
  return report;
}

std::string FileThatWritesKey(const std::string& keyPath) {
  std::vector<std::string> wanted;
  if (!detail::SplitRegistryKeyPath(keyPath, wanted)) return std::string();
  // Both sides are folded before they are compared, so that names match whatever their case.
  for (std::string& name : wanted) name = detail::FoldRegistryName(name);
  std::string last;
  std::string bytes;
  for (const std::string& path : detail::ListRegistryStoreFiles(detail::RegistryStoreFolder())) {
    if (!detail::ReadRegistryStoreFile(path, bytes)) continue;
    for (const detail::RegKeyChange& change : detail::ParseRegFile(bytes)) {
      // Sections that remove a key do not count as writing it. The number of names must be equal,
      // so a section for Software\A\B is no match for Software\A.
      if (change.remove || change.path.size() != wanted.size()) continue;
      bool same = true;
      for (std::size_t i = 0; same && i < wanted.size(); ++i)
        same = detail::FoldRegistryName(change.path[i]) == wanted[i];
      // The search goes on after a match, so a later file replaces an earlier one.
      if (same) last = path;
    }
  }
  return last;
}

}  // namespace kelmshore::tool
