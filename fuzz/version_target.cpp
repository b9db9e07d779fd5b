// Version texts of any bytes split into their four fields.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/registry/companion.h>

namespace kelmshore::fuzz {

int VersionInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const InputLocale locale(in.Byte());
  const CString text(in.Rest());
  int fields[4] = {-1, -1, -1, -1};
  KELMSHORE_FUZZ_CHECK(GetVersionFromString(text, fields) == 1);
  // Without a dot every field is the value of the whole text.
  if (text.Find('.') < 0) {
    KELMSHORE_FUZZ_CHECK(fields[1] == fields[0] && fields[2] == fields[0] && fields[3] == fields[0]);
  }
  return 0;
}

}  // namespace kelmshore::fuzz
