#include "xml/tree.h"

#include "xml/node_objects.h"
#include "xml/xml_text.h"
#include "xml/xpath.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

// Text entering the DOM; the fast path checks it while copying it as it is.
std::string_view CopyText(Arena& arena, std::string_view utf8) {
  if (utf8.empty()) return std::string_view("", 0);
  auto* copy = static_cast<char*>(arena.Allocate(utf8.size() + 1, 1));
  if (!CopyIfXmlText(utf8, copy)) return arena.Copy(ToXmlText(utf8));
  copy[utf8.size()] = '\0';
  return std::string_view(copy, utf8.size());
}

template <class Node>
NodeCore* Make(Tree& tree) {
  Node* node = tree.GetArena().Make<Node>();
  node->tree = &tree;
  return node;
}

// The same characters at the same place: a name the tree gave out.
bool SameView(std::string_view a, std::string_view b) { return a.data() == b.data() && a.size() == b.size(); }

bool IsAncestorOrSelf(const NodeCore* candidate, const NodeCore* node) {
  for (; node != nullptr; node = node->parent) {
    if (node == candidate) return true;
  }
  return false;
}

}  // namespace

Tree::Tree() { m_root = Make<DocumentNode>(*this); m_root->type = NODE_DOCUMENT; }
Tree::~Tree() = default;

Tree* Tree::Create() {
  auto* tree = new Tree();
  tree->Hold();
  return tree;
}

void Tree::Drop() {
  if (--m_live == 0) delete this;
}

std::size_t Tree::SlotOf(std::string_view name) const {
  return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 + static_cast<unsigned char>(name.back())) %
         (sizeof m_recentNames / sizeof m_recentNames[0]);
}

std::string_view Tree::Name(std::string_view name) {
  if (name.empty()) return std::string_view("", 0);
  const std::size_t slot = SlotOf(name);
  std::string_view& recent = m_recentNames[slot];
  if (!SameView(recent, name) && recent != name) {
    recent = InternTag(name);
    m_recentNameChecked[slot] = false;
  }
  return recent;
}

// Stored as "<name></name>": the serializer writes either tag in one piece.
std::string_view Tree::InternTag(std::string_view name) {
  auto* tags = static_cast<char*>(m_arena.Allocate(2 * name.size() + 6, 1));
  char* at = tags;
  *at++ = '<';
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = '>';
  *at++ = '<';
  *at++ = '/';
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = '>';
  *at = '\0';
  return std::string_view(tags + 1, name.size());
}

std::string_view Tree::CheckedName(std::string_view name) {
  if (name.empty()) return {};
  const std::size_t slot = SlotOf(name);
  const std::string_view recent = m_recentNames[slot];
  if (m_recentNameChecked[slot] && (SameView(recent, name) || recent == name)) return recent;
  if (!IsXmlName(name)) return {};
  const std::string_view copy = Name(name);
  m_recentNameChecked[slot] = true;
  return copy;
}

XPathMirror* Tree::Mirror() {
  if (!m_mirror || m_mirror->BuiltAt() != m_version) m_mirror = std::make_unique<XPathMirror>(m_root, m_version);
  return m_mirror.get();
}

namespace {

// name is the tree's copy already.
NodeCore* MakeNode(Tree& tree, DOMNodeType type, std::string_view name) {
  NodeCore* node = nullptr;
  switch (type) {
    case NODE_ELEMENT: node = Make<ElementNode>(tree); break;
    case NODE_TEXT: node = Make<TextNode>(tree); break;
    case NODE_COMMENT: node = Make<CommentNode>(tree); break;
    case NODE_CDATA_SECTION: node = Make<CDataNode>(tree); break;
    case NODE_PROCESSING_INSTRUCTION: node = Make<InstructionNode>(tree); break;
    case NODE_ATTRIBUTE: node = Make<AttributeNode>(tree); break;
    default: return nullptr;
  }
  node->type = type;
  node->name = name;
  return node;
}

// Start and end tag, or the markup around a value, with room for escapes.
std::size_t SerializedSize(std::string_view name, std::string_view value) {
  return 2 * name.size() + value.size() + value.size() / 8 + 12;
}

}  // namespace

NodeCore* NewNode(Tree& tree, DOMNodeType type, std::string_view name, std::string_view value) {
  NodeCore* node = MakeNode(tree, type, tree.Name(name));
  if (node == nullptr) return nullptr;
  node->value = CopyText(tree.GetArena(), value);
  tree.AddToSizeHint(SerializedSize(name, value));
  return node;
}

NodeCore* NewNodeOfXmlText(Tree& tree, DOMNodeType type, std::string_view name, std::string_view xmlText) {
  NodeCore* node = MakeNode(tree, type, tree.Name(name));
  if (node == nullptr) return nullptr;
  node->value = tree.GetArena().Copy(xmlText);
  tree.AddToSizeHint(SerializedSize(name, xmlText));
  return node;
}

NodeCore* NewElement(Tree& tree, std::string_view treeName) {
  NodeCore* node = MakeNode(tree, NODE_ELEMENT, treeName);
  tree.AddToSizeHint(SerializedSize(treeName, {}));
  return node;
}

IXMLDOMNode* InterfaceOf(NodeCore* node) {
  if (node == nullptr) return nullptr;
  switch (node->type) {
    case NODE_ELEMENT: return ObjectOf<ElementNode>(node);
    case NODE_TEXT: return ObjectOf<TextNode>(node);
    case NODE_COMMENT: return ObjectOf<CommentNode>(node);
    case NODE_CDATA_SECTION: return ObjectOf<CDataNode>(node);
    case NODE_PROCESSING_INSTRUCTION: return ObjectOf<InstructionNode>(node);
    case NODE_ATTRIBUTE: return ObjectOf<AttributeNode>(node);
    case NODE_DOCUMENT: {
      IXMLDOMNode* document = node->tree->Document();
      return document != nullptr ? document : ObjectOf<DocumentNode>(node);
    }
    default: return nullptr;
  }
}

NodeCore* CoreOf(IUnknown* object) {
  if (object == nullptr) return nullptr;
  void* core = nullptr;
  if (object->QueryInterface(kNodeCoreId, &core) != S_OK) return nullptr;
  return static_cast<NodeCore*>(core);
}

void Detach(NodeCore* node) {
  NodeCore* parent = node->parent;
  if (parent == nullptr) return;
  if (node->type == NODE_ATTRIBUTE) {
    (node->previous ? node->previous->next : parent->firstAttribute) = node->next;
    (node->next ? node->next->previous : parent->lastAttribute) = node->previous;
  } else {
    (node->previous ? node->previous->next : parent->firstChild) = node->next;
    (node->next ? node->next->previous : parent->lastChild) = node->previous;
  }
  node->parent = node->previous = node->next = nullptr;
  node->tree->Changed();
}

HRESULT AppendChild(NodeCore* parent, NodeCore* child) {
  if (parent == nullptr || child == nullptr) return E_INVALIDARG;
  if (child->tree != parent->tree) return E_INVALIDARG;  // nodes never move between documents
  if (child->type == NODE_ATTRIBUTE || child->type == NODE_DOCUMENT) return E_INVALIDARG;
  // Only a node with children, and not already a child of parent, can hold
  // parent below it; the walk up is skipped for the rest (the hot path).
  if (child == parent) return E_INVALIDARG;
  if (child->firstChild != nullptr && child->parent != parent && IsAncestorOrSelf(child, parent)) return E_INVALIDARG;
  switch (parent->type) {
    case NODE_ELEMENT: break;
    case NODE_DOCUMENT: {
      // A document holds one element and no text.
      if (child->type == NODE_TEXT || child->type == NODE_CDATA_SECTION) return E_FAIL;
      if (child->type == NODE_ELEMENT) {
        for (const NodeCore* c = parent->firstChild; c != nullptr; c = c->next) {
          if (c->type == NODE_ELEMENT && c != child) return E_FAIL;
        }
      }
      break;
    }
    default: return E_FAIL;  // leaves have no children
  }
  if (parent->lastChild == child) return S_OK;  // already where it would go
  Detach(child);
  child->parent = parent;
  child->previous = parent->lastChild;
  (parent->lastChild ? parent->lastChild->next : parent->firstChild) = child;
  parent->lastChild = child;
  parent->tree->Changed();
  return S_OK;
}

void AppendNew(NodeCore* parent, NodeCore* child) {
  child->parent = parent;
  child->previous = parent->lastChild;
  (parent->lastChild ? parent->lastChild->next : parent->firstChild) = child;
  parent->lastChild = child;
}

HRESULT RemoveChild(NodeCore* parent, NodeCore* child) {
  if (parent == nullptr || child == nullptr || child->parent != parent || child->type == NODE_ATTRIBUTE) {
    return E_INVALIDARG;
  }
  Detach(child);
  return S_OK;
}

std::string TextOf(const NodeCore* node) {
  if (node->type != NODE_ELEMENT && node->type != NODE_DOCUMENT) return std::string(node->value);
  std::string text;
  // Walks the subtree without recursion: loaded trees are shallow, built ones need not be.
  const NodeCore* at = node->firstChild;
  while (at != nullptr) {
    if (at->type == NODE_TEXT || at->type == NODE_CDATA_SECTION) text.append(at->value);
    if (at->firstChild != nullptr && at->type == NODE_ELEMENT) {
      at = at->firstChild;
      continue;
    }
    while (at != nullptr && at->next == nullptr) {
      at = at->parent;
      if (at == node) return text;
    }
    if (at != nullptr) at = at->next;
  }
  return text;
}

bool SingleTextOf(const NodeCore* node, std::string_view& text) {
  if (node->type != NODE_ELEMENT && node->type != NODE_DOCUMENT) {
    text = node->value;
    return true;
  }
  const NodeCore* only = node->firstChild;
  if (node->type != NODE_ELEMENT || only == nullptr || only != node->lastChild) return false;
  if (only->type != NODE_TEXT && only->type != NODE_CDATA_SECTION) return false;
  text = only->value;
  return true;
}

void SetTextOf(NodeCore* node, std::string_view utf8) {
  Tree& tree = *node->tree;
  if (node->type != NODE_ELEMENT && node->type != NODE_DOCUMENT) {
    node->value = CopyText(tree.GetArena(), utf8);
    tree.Changed();
    return;
  }
  while (node->firstChild != nullptr) Detach(node->firstChild);
  if (!utf8.empty() && node->type == NODE_ELEMENT) AppendChild(node, NewNode(tree, NODE_TEXT, {}, utf8));
  tree.Changed();
}

NodeCore* FindAttribute(const NodeCore* element, std::string_view name) {
  for (NodeCore* a = element->firstAttribute; a != nullptr; a = a->next) {
    if (a->name == name) return a;
  }
  return nullptr;
}

void SetAttribute(NodeCore* element, std::string_view name, std::string_view utf8) {
  Tree& tree = *element->tree;
  if (NodeCore* existing = FindAttribute(element, name)) {
    existing->value = CopyText(tree.GetArena(), utf8);
  } else {
    NodeCore* attribute = NewNode(tree, NODE_ATTRIBUTE, name, utf8);
    attribute->parent = element;
    attribute->previous = element->lastAttribute;
    (element->lastAttribute ? element->lastAttribute->next : element->firstAttribute) = attribute;
    element->lastAttribute = attribute;
  }
  tree.Changed();
}

void RemoveAttribute(NodeCore* element, std::string_view name) {
  if (NodeCore* existing = FindAttribute(element, name)) Detach(existing);
}

}  // namespace kelmshore::detail
