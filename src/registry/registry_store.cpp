// Without a registry, the reads of platform/registry_access.h are answered
// from the store of registry export files, loaded afresh at every open so
// that a file dropped in counts at once. The store is read with the
// registry layer's own reader; only the file access is the platform's.
#include "platform/registry_access.h"

#include "platform/codepage.h"
#include "platform/registry_files.h"
#include "registry/reg_file.h"
#include "registry/registry_tree.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelmshore::detail {

// What an open key saw of the store when it was opened.
struct RegistryKeyState {
  std::vector<std::string> subkeys;        // UTF-8, in enumeration order
  std::map<std::string, RegValue> values;  // by folded name
};

namespace {

bool ReadsView32(RegistryView view) {
  if (view == RegistryView::ProcessDefault) return sizeof(void*) == 4;
  return view == RegistryView::Bits32;
}

RegistryTree LoadStore() {
  RegistryTree tree;
  std::string bytes;
  for (const std::string& file : ListRegistryStoreFiles(RegistryStoreFolder())) {
    if (ReadRegistryStoreFile(file, bytes)) tree.Apply(ParseRegFile(bytes));
  }
  return tree;
}

}  // namespace

int OpenRegistryKey(const char* path, RegistryView view, RegistryKeyHandle& key) {
  key = nullptr;
  std::vector<std::string> names;
  if (!SplitRegistryKeyPath(ToUtf8(path != nullptr ? path : ""), names)) return kRegistryBadPath;
  if (ReadsView32(view)) names = InView32(std::move(names));
  const RegistryTree tree = LoadStore();
  const RegistryTree::Key* found = tree.Find(names);
  if (found == nullptr) return kRegistryNotFound;
  auto state = std::make_unique<RegistryKeyState>();
  for (const auto& subkey : found->subkeys) state->subkeys.push_back(subkey.second->name);
  state->values = found->values;
  key = state.release();
  return 0;
}

int EnumRegistrySubkey(RegistryKeyHandle key, DWORD index, char* name, DWORD& nameChars) {
  if (index >= key->subkeys.size()) return kRegistryNoMoreItems;
  const std::string narrow = FromUtf8(key->subkeys[index]);
  if (narrow.size() >= nameChars) return kRegistryMoreData;
  std::memcpy(name, narrow.c_str(), narrow.size() + 1);
  nameChars = static_cast<DWORD>(narrow.size());
  return 0;
}

int QueryRegistryValue(RegistryKeyHandle key, const char* valueName, DWORD& type, BYTE* data, DWORD& dataBytes) {
  const auto found = key->values.find(FoldRegistryName(ToUtf8(valueName != nullptr ? valueName : "")));
  if (found == key->values.end()) return kRegistryNotFound;
  const RegValue& value = found->second;
  const std::string bytes = IsRegistryTextType(value.type) ? FromUtf8(value.data) : value.data;
  type = value.type;
  const DWORD available = dataBytes;
  dataBytes = static_cast<DWORD>(bytes.size());
  if (bytes.size() > available) return kRegistryMoreData;
  std::memcpy(data, bytes.data(), bytes.size());
  return 0;
}

void CloseRegistryKey(RegistryKeyHandle key) { delete key; }

}  // namespace kelmshore::detail
