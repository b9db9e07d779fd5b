#include "support/special_files.h"

namespace kelmshore::test {

bool MakeFifo(const std::string&) { return false; }

}  // namespace kelmshore::test
