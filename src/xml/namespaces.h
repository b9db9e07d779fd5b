// The rules of Namespaces in XML 1.0 that a namespace-aware DOM applies as
// it reads a document: every prefix declared where it is used, no prefix
// undeclared, the reserved prefixes xml and xmlns and their namespace
// names kept to themselves, and no two attributes of one element with the
// same local name and namespace name. Only names with a colon, and the
// default namespace's declaration, ask for them (Tree::HasQualifiedNames).
#pragma once

#include "xml/tree.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmshore::detail {

// The prefix declarations met so far. A declaration holds while the
// element that made it is open: that is asked of the open elements when a
// prefix is looked up, so that closing an element costs nothing here.
class NamespaceScopes {
 public:
  // Checks an element whose attributes are attached, below the open
  // elements (root first): null when it keeps the rules, else which one it
  // breaks. Its own declarations hold while it stays open.
  const char* Enter(const NodeCore* element, const std::vector<NodeCore*>& open);

 private:
  struct Binding {
    std::string_view prefix;
    std::string_view name;
    const NodeCore* owner;  // the element that declared it
    std::size_t depth;      // the owner's depth, the root at 0
  };
  bool InScope(const Binding& binding, const NodeCore* element, const std::vector<NodeCore*>& open) const {
    return binding.owner == element || (binding.depth < open.size() && open[binding.depth] == binding.owner);
  }
  const std::string_view* NameOfPrefix(std::string_view prefix, const NodeCore* element,
                                       const std::vector<NodeCore*>& open) const;
  const char* Declare(std::string_view attribute, std::string_view value, const NodeCore* element, std::size_t depth);

  std::vector<Binding> m_bindings;
  std::vector<std::pair<std::string_view, std::string_view>> m_expanded;  // an element's (namespace, local name)
};

// Null when every element and instruction of the document keeps the
// rules, as a load would find them; else which one it breaks.
const char* BrokenNamespaceRule(const NodeCore* document);

}  // namespace kelmshore::detail
