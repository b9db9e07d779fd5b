// The local-machine root as a store of registry export files builds it:
// files applied in order, later ones overriding earlier ones.
#pragma once

#include "registry/reg_file.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelmshore::detail {

// A UTF-8 name folded so that names equal ignoring case fold alike, and
// folded names sort as Windows lists subkeys (ASCII letters as capitals).
std::string FoldRegistryName(std::string_view name);

class RegistryTree {
 public:
  struct Key {
    std::string name;                                     // as first written
    std::map<std::string, std::unique_ptr<Key>> subkeys;  // by folded name
    std::map<std::string, RegValue> values;               // by folded name
  };

  void Apply(const std::vector<RegKeyChange>& changes);
  // Null when the key does not exist.
  const Key* Find(const std::vector<std::string>& path) const;

 private:
  Key m_root;
};

// Where a key path of the 32-bit view lies: Software\... under
// Software\Wow6432Node\..., as on 64-bit Windows.
std::vector<std::string> InView32(std::vector<std::string> path);

}  // namespace kelmshore::detail
