#include "support/special_files.h"

#include <sys/stat.h>

namespace kelmshore::test {

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace kelmshore::test
