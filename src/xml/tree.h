// One tree of the DOM engine: its arena, its document node, and the count
// of references into it. Every node object of a tree lives in its arena.
#pragma once

#include "xml/arena.h"

#include <kelmshore/xml/interfaces.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelmshore::detail {

class Tree;
class XPathMirror;

// What every node is, whatever its interface: its place in the tree, its
// name and its value. Element: name. Text, comment, CDATA: value.
// Instruction: name = target, value = data. Attribute: both; an attribute
// hangs off its element's attribute chain through next/prev.
struct NodeCore {
  Tree* tree = nullptr;
  NodeCore* parent = nullptr;
  NodeCore* firstChild = nullptr;
  NodeCore* lastChild = nullptr;
  NodeCore* previous = nullptr;
  NodeCore* next = nullptr;
  NodeCore* firstAttribute = nullptr;
  NodeCore* lastAttribute = nullptr;
  std::string_view name;
  std::string_view value;
  DOMNodeType type = NODE_INVALID;
  ULONG references = 0;
};

class Tree {
 public:
  // A new tree with its document node, held once by the caller.
  static Tree* Create();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // References into the tree; the last Drop frees it with all its nodes.
  void Hold() { ++m_live; }
  void Drop();

  // The document object whose current tree this is, or null: it stands for
  // the document node to callers (the root element's parent). No reference.
  IXMLDOMNode* Document() const { return m_document; }
  void SetDocument(IXMLDOMNode* document) { m_document = document; }

  Arena& GetArena() { return m_arena; }
  // The tree's copy of a name. A document repeats a few names many times,
  // so recent ones are kept and shared rather than copied for every node.
  // A copy is kept inside its tags: see StartTagOf and EndTagOf.
  std::string_view Name(std::string_view name);
  // Name for a name that IsXmlName accepts, an empty view for one it does
  // not. A name the tree has checked before is not checked again.
  std::string_view CheckedName(std::string_view name);
  NodeCore* Root() { return m_root; }

  // Raised by every change, so caches built from the tree know when to go.
  std::uint64_t Version() const { return m_version; }
  void Changed() { ++m_version; }

  // About the bytes the document serializes to: what the serializer reserves.
  std::size_t SizeHint() const { return m_sizeHint; }
  void AddToSizeHint(std::size_t bytes) { m_sizeHint += bytes; }

  // Made on the first query and rebuilt after a change.
  XPathMirror* Mirror();

 private:
  Tree();
  ~Tree();

  Arena m_arena;
  NodeCore* m_root = nullptr;
  IXMLDOMNode* m_document = nullptr;
  std::size_t m_live = 0;
  std::uint64_t m_version = 0;
  std::size_t m_sizeHint = 4096;
  std::unique_ptr<XPathMirror> m_mirror;
  std::size_t SlotOf(std::string_view name) const;
  std::string_view InternTag(std::string_view name);
  std::string_view m_recentNames[32];
  bool m_recentNameChecked[32] = {};  // that slot's name passed IsXmlName
};

// "<name>" and "</name>" around a non-empty name that Tree::Name gave.
inline std::string_view StartTagOf(std::string_view name) {
  return std::string_view(name.data() - 1, name.size() + 2);
}
inline std::string_view EndTagOf(std::string_view name) {
  return std::string_view(name.data() + name.size() + 1, name.size() + 3);
}

// A new node of the tree, not attached. The strings are copied; a text
// value is made fit for XML first (see xml_text.h).
NodeCore* NewNode(Tree& tree, DOMNodeType type, std::string_view name, std::string_view value);
// The same for a value known to be XML text already: copied as it is.
NodeCore* NewNodeOfXmlText(Tree& tree, DOMNodeType type, std::string_view name, std::string_view xmlText);

// An element named by a name the tree gave out (Name, CheckedName).
NodeCore* NewElement(Tree& tree, std::string_view treeName);

// The node's COM interface, no reference taken.
IXMLDOMNode* InterfaceOf(NodeCore* node);
// Our node behind an interface, or null for an object of another kind.
NodeCore* CoreOf(IUnknown* object);

// Tree changes; each returns S_OK or the DOM's error.
HRESULT AppendChild(NodeCore* parent, NodeCore* child);
HRESULT RemoveChild(NodeCore* parent, NodeCore* child);
void Detach(NodeCore* node);
// Links a new node, never attached, as the last child of an element or
// document of its tree, without AppendChild's checks: for building a tree.
void AppendNew(NodeCore* parent, NodeCore* child);

// The text of a node and its descendants in document order.
std::string TextOf(const NodeCore* node);
// The same text without a copy where one node holds all of it: a leaf, or
// an element whose only child is text. False for every other node.
bool SingleTextOf(const NodeCore* node, std::string_view& text);
// An element's children become one text node (none for an empty text).
void SetTextOf(NodeCore* node, std::string_view utf8);

NodeCore* FindAttribute(const NodeCore* element, std::string_view name);
void SetAttribute(NodeCore* element, std::string_view name, std::string_view utf8);
void RemoveAttribute(NodeCore* element, std::string_view name);

}  // namespace kelmshore::detail
