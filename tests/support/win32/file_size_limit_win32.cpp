/*
 * Sets no limit and says so by giving false.
 */
#include "support/file_size_limit.h"

namespace kelmshore::test {

bool LimitFileSize(long) { return false; }

}  // namespace kelmshore::test
