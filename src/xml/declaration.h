// What an XML declaration may say, and whether the encoding it names can
// carry a document: a save must write what the reader takes back.
#pragma once

#include "xml/tree.h"

#include <string>
#include <string_view>

namespace kelmshore::detail {

// The pseudo-attributes of a declaration; empty where it gives none.
struct DeclarationParts {
  std::string_view version;
  std::string_view encoding;
  std::string_view standalone;
};

// A name as a declaration may give an encoding: a letter, then letters,
// digits, '.', '_' and '-'. iconv takes more (an empty name for the
// locale's set, "//" suffixes), which no file should pick.
bool IsEncodingName(std::string_view name);

// Splits a declaration's data: version, encoding and standalone, each at
// most once and in that order, with their values as XML 1.0 writes them.
// False for anything else. A missing version is left to the caller.
bool SplitDeclaration(std::string_view data, DeclarationParts& parts);

// True when every character of the document's names, comments,
// instructions and CDATA sections, and of the markup around them, comes
// back from the encoding as itself: a character reference may stand in
// only in text and attribute values.
bool MarkupFitsEncoding(const NodeCore* document, const std::string& encoding);

}  // namespace kelmshore::detail
