// XPath through pugixml: a pugixml copy of the tree, made when a query
// needs it and kept until the tree changes; results map back to our nodes.
#pragma once

#include "xml/tree.h"

#include <pugixml.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kelmshore::detail {

class XPathMirror {
 public:
  XPathMirror(NodeCore* root, std::uint64_t version);
  XPathMirror(const XPathMirror&) = delete;
  XPathMirror& operator=(const XPathMirror&) = delete;

  std::uint64_t BuiltAt() const { return m_version; }

  // The nodes the query selects from context, in document order; E_FAIL for
  // a query that does not compile or does not give nodes. With first set,
  // at most one.
  HRESULT Select(NodeCore* context, const char* query, bool first, std::vector<NodeCore*>& nodes) const;

 private:
  void Build(NodeCore* root);

  std::uint64_t m_version;
  pugi::xml_document m_document;
  std::unordered_map<const void*, NodeCore*> m_ours;               // mirror node or attribute -> ours
  std::unordered_map<const NodeCore*, pugi::xml_node> m_mirrored;  // ours -> mirror node
};

// Runs a query on the node's tree; nodes outside the document select nothing.
HRESULT SelectNodes(NodeCore* context, const char* query, bool first, std::vector<NodeCore*>& nodes);

}  // namespace kelmshore::detail
