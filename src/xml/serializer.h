// The serializer: compact, no white space added. A document is written
// with exactly one declaration, its own "xml" instruction's.
#pragma once

#include "xml/tree.h"

#include <string>

namespace kelmshore::detail {

// Appends the node's UTF-8 text to out.
void Serialize(const NodeCore* node, std::string& out);

// The encoding the document's declaration names; empty when it names none.
std::string DeclaredEncoding(const NodeCore* document);

bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
// True when name means UTF-8 (or names nothing).
bool IsUtf8Name(std::string_view name);

}  // namespace kelmshore::detail
