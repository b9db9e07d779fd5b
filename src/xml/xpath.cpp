/*
 * Answers XPath queries by copying the node tree into a pugixml document and turning the hits back
 * into the original nodes. The constructor runs Build once, which fills two maps, one for each
 * direction. Select finds the context's copy in one map, evaluates the query there and looks up
 * the results in the other. SelectNodes is the entry and uses the mirror that the context's tree
 * hands out.
 */
#include "xml/xpath.h"

#include <string>

namespace kelmshore::detail {
namespace {

pugi::xml_node_type MirrorType(DOMNodeType type) {
  switch (type) {
    case NODE_ELEMENT: return pugi::node_element;
    case NODE_TEXT: return pugi::node_pcdata;
    case NODE_CDATA_SECTION: return pugi::node_cdata;
    case NODE_COMMENT: return pugi::node_comment;
    case NODE_PROCESSING_INSTRUCTION: return pugi::node_pi;
    // pugixml refuses to append a node_null child, so a node of another type stays out of the
    // copy, and its subtree with it.
    default: return pugi::node_null;
  }
}

}  // namespace

XPathMirror::XPathMirror(NodeCore* root, std::uint64_t version) : m_version(version) { Build(root); }

void XPathMirror::Build(NodeCore* root) {
  m_ours[m_document.internal_object()] = root;
  m_mirrored[root] = m_document;
  // Depth-first without recursion, copying each node under its parent's mirror.
  NodeCore* at = FirstChild(root);
  pugi::xml_node parent = m_document;
  while (at != nullptr) {
    pugi::xml_node copy = parent.append_child(MirrorType(at->type));
    if (copy) {
      m_ours[copy.internal_object()] = at;
      m_mirrored[at] = copy;
      if (at->type == NODE_ELEMENT || at->type == NODE_PROCESSING_INSTRUCTION) {
        copy.set_name(std::string(NameOf(at)).c_str());
      }
      if (at->type != NODE_ELEMENT) copy.set_value(std::string(ValueOf(at)).c_str());
      for (NodeCore* a = FirstAttribute(at); a != nullptr; a = a->next) {
        pugi::xml_attribute attribute = copy.append_attribute(std::string(NameOf(a)).c_str());
        attribute.set_value(std::string(ValueOf(a)).c_str());
        // Attributes go into m_ours only: a query can return one, but starting from one selects
        // nothing.
        m_ours[attribute.internal_object()] = a;
      }
    }
    if (copy && at->type == NODE_ELEMENT && FirstChild(at) != nullptr) {
      parent = copy;
      at = FirstChild(at);
      continue;
    }
    // Climbs to an ancestor with a next sibling, moving parent up in step. With root > a > (b, c),
    // after c at becomes a and parent the document; a has no sibling, so the next climb reaches
    // root and ends the build.
    while (at != nullptr && at->next == nullptr) {
      at = ParentOf(at);
      if (at == root) return;
      parent = parent.parent();
    }
    if (at != nullptr) at = at->next;
  }
}

HRESULT XPathMirror::Select(NodeCore* context, const char* query, bool first, std::vector<NodeCore*>& nodes) const {
  const auto found = m_mirrored.find(context);
  if (found == m_mirrored.end()) return S_OK;
  try {
    pugi::xpath_query compiled(query);
    if (compiled.return_type() != pugi::xpath_type_node_set) return E_FAIL;
    pugi::xpath_node_set set = compiled.evaluate_node_set(found->second);
    // Evaluation may give the set unordered, and first must take the earliest node in document
    // order.
    set.sort();
    for (const pugi::xpath_node& item : set) {
      const void* key = item.attribute() ? static_cast<const void*>(item.attribute().internal_object())
                                         : static_cast<const void*>(item.node().internal_object());
      const auto ours = m_ours.find(key);
      if (ours == m_ours.end()) continue;
      nodes.push_back(ours->second);
      if (first) break;
    }
  } catch (const pugi::xpath_exception&) {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT SelectNodes(NodeCore* context, const char* query, bool first, std::vector<NodeCore*>& nodes) {
  if (query == nullptr) return E_INVALIDARG;
  return TreeOf(context)->Mirror()->Select(context, query, first, nodes);
}

}  // namespace kelmshore::detail
