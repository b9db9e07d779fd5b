/*
 * Checks the namespace rules of XML one element at a time, in document order, keeping a stack of
 * prefix bindings between calls. Each element first drops bindings that are out of scope, then
 * adds its own declarations, then has the prefixes of its name and attributes resolved against the
 * stack. A check answers null when the rules hold, else the reason for the first one broken. The
 * markup parser makes this check as it reads start tags, while the walk at the end makes it over a
 * finished tree.
 */
#include "xml/namespaces.h"

namespace kelmshore::detail {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";
constexpr std::string_view kDeclaring = "xmlns:";

}  // namespace

// Searched newest first, so an inner declaration hides an outer one of the same prefix. The result
// may point into m_bindings, so it holds only until that vector next changes.
const std::string_view* NamespaceScopes::NameOfPrefix(std::string_view prefix, const NodeCore* element,
                                                      const std::vector<NodeCore*>& open) const {
  static constexpr std::string_view kXml = kXmlNamespace;
  if (prefix == "xml") return &kXml;
  for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
    if (it->prefix == prefix && InScope(*it, element, open)) return &it->name;
  }
  return nullptr;
}

// An attribute that declares a namespace; null for any other.
const char* NamespaceScopes::Declare(std::string_view attribute, std::string_view value, const NodeCore* element,
                                     std::size_t depth) {
  // A default namespace is checked but not recorded, since only names with a colon are looked up;
  // xmlns="" passes.
  if (attribute == "xmlns") {
    if (value == kXmlNamespace) return "the xml namespace is declared as the default namespace";
    if (value == kXmlnsNamespace) return "the xmlns namespace is declared";
    return nullptr;
  }
  if (attribute.compare(0, kDeclaring.size(), kDeclaring) != 0) return nullptr;
  const std::string_view prefix = attribute.substr(kDeclaring.size());
  if (prefix == "xmlns") return "the prefix xmlns is declared";
  if (value.empty()) return "a namespace prefix is undeclared";
  // No binding is needed for xml, which the lookup answers by itself.
  if (prefix == "xml") return value == kXmlNamespace ? nullptr : "the prefix xml is bound to another namespace";
  if (value == kXmlNamespace) return "the xml namespace is bound to another prefix than xml";
  if (value == kXmlnsNamespace) return "the xmlns namespace is declared";
  // The element has not joined open yet, so depth is the index it would take there: 0 for the
  // root, 1 for its child.
  m_bindings.push_back(Binding{prefix, value, element, depth});
  return nullptr;
}

const char* NamespaceScopes::Enter(const NodeCore* element, const std::vector<NodeCore*>& open) {
  // Those of closed elements go; any still below the top are skipped by the lookup.
  while (!m_bindings.empty() && !InScope(m_bindings.back(), element, open)) m_bindings.pop_back();
  // Declarations first: they hold for the element's own name and attributes.
  for (const NodeCore* a = FirstAttribute(element); a != nullptr; a = a->next) {
    if (const char* broken = Declare(NameOf(a), ValueOf(a), element, open.size())) return broken;
  }
  const std::string_view name = NameOf(element);
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view prefix = name.substr(0, colon);
    if (prefix == "xmlns") return "an element name has the prefix xmlns";
    if (NameOfPrefix(prefix, element, open) == nullptr) return "an element's namespace prefix is not declared";
  }
  // With a and b both bound to "u", a:x and b:x each expand to ("u", "x") and clash, though their
  // written names differ.
  m_expanded.clear();
  for (const NodeCore* a = FirstAttribute(element); a != nullptr; a = a->next) {
    const std::string_view attribute = NameOf(a);
    const std::size_t at = attribute.find(':');
    if (at == std::string_view::npos || attribute.compare(0, at, "xmlns") == 0) continue;
    const std::string_view* space = NameOfPrefix(attribute.substr(0, at), element, open);
    if (space == nullptr) return "an attribute's namespace prefix is not declared";
    const std::pair<std::string_view, std::string_view> expanded(*space, attribute.substr(at + 1));
    for (const auto& seen : m_expanded) {
      if (seen == expanded) return "two attributes have the same local name and namespace";
    }
    m_expanded.push_back(expanded);
  }
  return nullptr;
}

const char* BrokenNamespaceRule(const NodeCore* document) {
  NamespaceScopes scopes;
  std::vector<NodeCore*> open;  // the elements above the one at hand
  // Depth first without recursion, as the serializer walks.
  NodeCore* at = FirstChild(document);
  while (at != nullptr) {
    if (at->type == NODE_ELEMENT) {
      if (const char* broken = scopes.Enter(at, open)) return broken;
      // Only an element with children is pushed, which pairs each push with one pop on the climb
      // back.
      if (FirstChild(at) != nullptr) {
        open.push_back(at);
        at = FirstChild(at);
        continue;
      }
    } else if (at->type == NODE_PROCESSING_INSTRUCTION && NameOf(at).find(':') != std::string_view::npos) {
      return "an instruction target holds a colon";
    }
    // In <a><b/></a>, b has no sibling, so the climb pops a, then reaches the document, which was
    // never pushed, and the walk ends.
    while (at != document && at->next == nullptr) {
      at = ParentOf(at);
      if (at != document) open.pop_back();
    }
    if (at == document) break;
    at = at->next;
  }
  return nullptr;
}

}  // namespace kelmshore::detail
