// Our parser and libxml2 on any text: both take it or both refuse it, and
// what both take reads as the same tree.
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "markup_differential.h"

#include <string_view>

namespace kelmshore::fuzz {

int MarkupDifferentialInput(const std::uint8_t* data, std::size_t size) {
  const MarkupVerdict verdict = CompareWithLibxml2(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!verdict.comparable) return 0;
  KELMSHORE_FUZZ_CHECK(verdict.ours == verdict.theirs);
  KELMSHORE_FUZZ_CHECK(verdict.ourTree == verdict.theirTree);
  return 0;
}

}  // namespace kelmshore::fuzz
