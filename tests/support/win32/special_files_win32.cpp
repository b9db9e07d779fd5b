/*
 * Makes no file for any path; each call just reports failure.
 */
#include "support/special_files.h"

namespace kelmshore::test {

bool MakeFifo(const std::string&) { return false; }
bool MakeCharacterDevice(const std::string&) { return false; }
bool MakeSocket(const std::string&) { return false; }

}  // namespace kelmshore::test
