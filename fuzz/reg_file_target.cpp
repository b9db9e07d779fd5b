// The registry export parser on any bytes, and the store's tree built from
// what it gives.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "registry/reg_file.h"
#include "registry/registry_tree.h"

namespace kelmshore::fuzz {

int RegFileInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const InputLocale locale(in.Byte());  // narrow text that is not UTF-8 is read in the code page
  const std::string bytes = in.Rest();
  const std::vector<detail::RegKeyChange> changes = detail::ParseRegFile(bytes);
  for (const detail::RegKeyChange& change : changes) {
    KELMSHORE_FUZZ_CHECK(change.path.size() <= 512);
    KELMSHORE_FUZZ_CHECK(!change.remove || !change.path.empty());
    KELMSHORE_FUZZ_CHECK(!change.remove || change.values.empty());
    for (const std::string& keyName : change.path) KELMSHORE_FUZZ_CHECK(!keyName.empty());
  }
  detail::RegistryTree tree;
  tree.Apply(changes);
  for (const detail::RegKeyChange& change : changes) {
    tree.Find(change.path);
    tree.Find(detail::InView32(change.path));
  }
  return 0;
}

}  // namespace kelmshore::fuzz
