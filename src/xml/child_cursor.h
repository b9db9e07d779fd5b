// The children of an engine node by index, as its live child list gives
// them, without a list object: the walk keeps its place and starts over
// from the first child only after the tree has changed.
#pragma once

#include "xml/tree.h"

namespace kelmshore::detail {

class ChildCursor {
 public:
  explicit ChildCursor(NodeCore* parent) : m_parent(parent) {}

  // The child at index, or null past the last.
  NodeCore* At(long index) {
    if (m_node != nullptr && index == m_index + 1 && m_version == TreeOf(m_parent)->Version()) {
      m_node = m_node->next;
    } else {
      m_node = FirstChild(m_parent);
      for (long i = 0; m_node != nullptr && i < index; ++i) m_node = m_node->next;
    }
    m_index = index;
    m_version = TreeOf(m_parent)->Version();
    return m_node;
  }

 private:
  NodeCore* m_parent;
  NodeCore* m_node = nullptr;
  long m_index = -1;
  std::uint64_t m_version = 0;
};

}  // namespace kelmshore::detail
