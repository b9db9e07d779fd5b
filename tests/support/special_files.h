// Files of kinds that only some platforms have.
#pragma once

#include <string>

namespace kelmshore::test {

// A named pipe (FIFO) at path; false where files cannot be pipes.
bool MakeFifo(const std::string& path);
// A character device node at path, with the numbers of the null device;
// false where nodes cannot be made (no privilege, no such files).
bool MakeCharacterDevice(const std::string& path);
// A bound local socket at path, left in place; false where there are none.
bool MakeSocket(const std::string& path);

}  // namespace kelmshore::test
