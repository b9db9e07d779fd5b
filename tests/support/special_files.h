// Files of kinds that only some platforms have.
#pragma once

#include <string>

namespace kelmshore::test {

// A named pipe (FIFO) at path; false where files cannot be pipes.
bool MakeFifo(const std::string& path);

}  // namespace kelmshore::test
