// The rules of Namespaces in XML 1.0 that a namespace-aware DOM applies as
// it reads a document: every prefix declared where it is used, no prefix
// undeclared, the reserved prefixes xml and xmlns and their namespace
// names kept to themselves, and no two attributes of one element with the
// same local name and namespace name. Only names with a colon, and the
// default namespace's declaration, ask for them.
#pragma once

#include "xml/tree.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmshore::detail {

// The prefix declarations in scope at the element being read.
class NamespaceScopes {
 public:
  // Checks an element whose attributes are attached, at depth (the root
  // at 0): null when it keeps the rules, else which one it breaks. Its own
  // declarations stay in scope until Leave(depth).
  const char* Enter(const NodeCore* element, std::size_t depth);
  // Ends the declarations of the elements at depth and below.
  void Leave(std::size_t depth) {
    while (!m_bindings.empty() && m_bindings.back().depth >= depth) m_bindings.pop_back();
  }

 private:
  struct Binding {
    std::string_view prefix;
    std::string_view name;
    std::size_t depth;
  };
  const std::string_view* NameOfPrefix(std::string_view prefix) const;
  const char* Declare(std::string_view attribute, std::string_view value, std::size_t depth);

  std::vector<Binding> m_bindings;
  std::vector<std::pair<std::string_view, std::string_view>> m_expanded;  // an element's (namespace, local name)
};

// Whether an attribute of this name asks for the rules: it has a prefix
// (colon tells) or declares the default namespace.
inline bool AsksForNamespaces(std::string_view attribute, bool colon) { return colon || attribute == "xmlns"; }

}  // namespace kelmshore::detail
