// Node lists: the live list of a node's children, and the fixed result of
// an XPath query. Both keep the node they came from alive.
#pragma once

#include "xml/tree.h"

#include <string>
#include <vector>

namespace kelmshore::detail {

// Takes its own reference on owner; each access sees the children as they are.
IXMLDOMNodeList* NewChildList(IXMLDOMNode* owner);
// The attributes of an element, as they are at each access.
IXMLDOMNamedNodeMap* NewAttributeMap(IXMLDOMNode* element);
IXMLDOMSelection* NewSelection(IXMLDOMNode* context, std::string query, std::vector<NodeCore*> nodes);

}  // namespace kelmshore::detail
