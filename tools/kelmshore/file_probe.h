// Why a file cannot be read, in the library's own words, for the commands
// whose library calls only say yes or no.
#pragma once

#include <kelmshore/platform/cstring.h>

#include <optional>
#include <string>

namespace kelmshore::tool {

// Nothing when the file can be opened for reading; with missingIsFine,
// nothing either when it does not exist.
std::optional<std::string> ReadProblem(const CString& name, bool missingIsFine);

}  // namespace kelmshore::tool
