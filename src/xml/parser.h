// Loading: pugixml parses, then the result is copied into a new tree. With
// the defaults of the DOM this stands in for: a DOCTYPE is refused, elements
// nest at most 256 deep, and there is exactly one root element.
#pragma once

#include "xml/tree.h"

#include <string>

namespace kelmshore::detail {

inline constexpr int kMaxElementDepth = 256;

struct ParseOutcome {
  Tree* tree = nullptr;  // held once for the caller on success
  long errorCode = 0;    // an HRESULT-style code, 0 on success
  std::string reason;    // UTF-8
};

// bytes as read from a file (any encoding its declaration names); they are
// parsed in place.
ParseOutcome ParseDocument(std::string& bytes, bool preserveWhiteSpace);
// Text that is UTF-8 already, whatever a declaration in it says.
ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace);

// Reads a whole file; 0 or the OS error.
int ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace kelmshore::detail
