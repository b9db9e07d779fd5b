// The document object: a facade over its current tree. Load builds a new
// tree and points the facade at it, so nodes of the old tree that are still
// held stay valid and keep their tree alive.
#pragma once

#include <kelmshore/xml/interfaces.h>

namespace kelmshore::detail {

// A new empty document, with one reference for the caller.
IXMLDOMDocument2* NewDocument();

}  // namespace kelmshore::detail
