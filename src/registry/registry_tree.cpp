/*
 * Builds and searches the key tree that export files describe. Apply edits it change by change and
 * creates missing keys on the way, while Find only walks. Both reach keys by folded name, so a
 * lookup must fold exactly as the insertion did.
 */
#include "registry/registry_tree.h"

#include "platform/codepage.h"

namespace kelmshore::detail {
namespace {

constexpr std::string_view kSoftware = "Software";
constexpr std::string_view kWow64Node = "Wow6432Node";

// The key at the end of [begin, end) below key, or null; for reads and writes.
template <typename KeyType>
KeyType* Walk(KeyType* key, std::vector<std::string>::const_iterator begin,
              std::vector<std::string>::const_iterator end) {
  for (; begin != end && key != nullptr; ++begin) {
    const auto found = key->subkeys.find(FoldRegistryName(*begin));
    key = found == key->subkeys.end() ? nullptr : found->second.get();
  }
  return key;
}

}  // namespace

std::string FoldRegistryName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::size_t consumed = 1;
    std::uint32_t c = DecodeUtf8(name.data() + i, name.size() - i, consumed);
    if (c == kInvalidCodePoint) {
      folded.push_back(name[i]);
    } else {
      c = FoldCodePoint(c);
      // Capitals decide how letters sort against the characters between Z and a: AB comes before
      // A_ because B is 42 and _ is 5F in hex, while a small b, 62, would come after.
      if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
      AppendUtf8(folded, c);
    }
    i += consumed;
  }
  return folded;
}

void RegistryTree::Apply(const std::vector<RegKeyChange>& changes) {
  for (const RegKeyChange& change : changes) {
    if (change.remove) {
      if (change.path.empty()) continue;  // the root itself stays
      // Walk stops at the parent, whose map holds the entry to erase; the emptiness check above
      // keeps end() - 1 valid. A missing parent means there is nothing to remove.
      if (Key* parent = Walk(&m_root, change.path.begin(), change.path.end() - 1)) {
        parent->subkeys.erase(FoldRegistryName(change.path.back()));
      }
      continue;
    }
    Key* key = &m_root;
    for (const std::string& name : change.path) {
      // The reference is to the map's own slot, so filling it below inserts the key. A key already
      // there keeps its first spelling.
      std::unique_ptr<Key>& slot = key->subkeys[FoldRegistryName(name)];
      if (!slot) {
        slot = std::make_unique<Key>();
        slot->name = name;
      }
      key = slot.get();
    }
    for (const RegValueChange& value : change.values) {
      if (value.value) {
        key->values[FoldRegistryName(value.name)] = *value.value;
      } else {
        key->values.erase(FoldRegistryName(value.name));
      }
    }
  }
}

const RegistryTree::Key* RegistryTree::Find(const std::vector<std::string>& path) const {
  return Walk(&m_root, path.begin(), path.end());
}

std::vector<std::string> InView32(std::vector<std::string> path) {
  const auto is = [](const std::string& name, std::string_view what) {
    return FoldRegistryName(name) == FoldRegistryName(what);
  };
  if (path.empty() || !is(path[0], kSoftware)) return path;
  // A path that already names the 32-bit branch reads it as it is.
  if (path.size() > 1 && is(path[1], kWow64Node)) return path;
  // Software\Tools becomes Software\Wow6432Node\Tools, and Software alone becomes the Wow6432Node
  // key itself.
  path.insert(path.begin() + 1, std::string(kWow64Node));
  return path;
}

}  // namespace kelmshore::detail
