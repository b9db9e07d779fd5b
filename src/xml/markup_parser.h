// The well-formedness parser of XML 1.0 (fifth edition) for documents
// without a DTD, building the tree as it reads: no tree of another library
// is made and copied. Characters XML cannot hold, as bytes or references,
// become U+FFFD rather than refuse the document (a zero byte excepted);
// a zero byte past the root ends the document.
#pragma once

#include "xml/parser.h"

#include <string>
#include <string_view>

namespace kelmshore::detail {

// utf8 as a new tree. readAs: the encoding the bytes were decoded with,
// which the declaration must name (a save writes in the encoding it
// names); null when a mark or the caller chose it.
ParseOutcome ParseMarkup(std::string_view utf8, bool preserveWhiteSpace, const std::string* readAs);

}  // namespace kelmshore::detail
