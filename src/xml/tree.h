// One tree of the DOM engine: its arena, its document node, and the count
// of references into it. Every node object of a tree lives in its arena.
#pragma once

#include "xml/arena.h"
#include "xml/com_support.h"
#include "xml/invariant.h"
#include "xml/literal_name.h"
#include "xml/string_store.h"

#include <kelmshore/xml/interfaces.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelmshore::detail {

class Tree;
class XPathMirror;

// What every node is, whatever its interface: its place among its parent's
// children and its count. Each kind adds only what it holds (ContainerCore,
// TextCore, NamedCore below): the processing log keeps every message as
// seven nodes, so the size of a node is the size of the log in memory.
// Siblings are linked one way; a node finds its predecessor from its
// parent's first child, which only removal and previousSibling need.
struct NodeCore {
  NodeCore() : type(NODE_INVALID), hasAttributes(false), deferred(false) {}

  // The parent, or the tree with the low bit set while the node is not attached.
  std::uintptr_t up = 0;
  NodeCore* next = nullptr;
  ULONG references = 0;
  DOMNodeType type : 8;
  bool hasAttributes : 1;  // an element with attributes in its tree's table
  bool deferred : 1;       // of a tree whose content is deferred: a look at it builds the tree
};

// Element and document: the tree and the children. An element's name is a
// string of the tree (see Tree::Name); the document's is empty.
struct ContainerCore : NodeCore {
  Tree* tree = nullptr;
  NodeCore* firstChild = nullptr;
  NodeCore* lastChild = nullptr;
  const char* name = nullptr;
};

// Text, comment, CDATA: the value.
struct TextCore : NodeCore {
  const char* value = nullptr;
};

// Instruction (name = target, value = data) and attribute. An attribute's
// parent is its element, and next links the element's attributes.
struct NamedCore : NodeCore {
  const char* name = nullptr;
  const char* value = nullptr;
};

inline bool IsContainer(const NodeCore* node) { return node->type == NODE_ELEMENT || node->type == NODE_DOCUMENT; }
inline bool IsNamed(const NodeCore* node) {
  return node->type == NODE_PROCESSING_INSTRUCTION || node->type == NODE_ATTRIBUTE;
}
inline ContainerCore* AsContainer(NodeCore* node) {
  KELMSHORE_INVARIANT(IsContainer(node));
  return static_cast<ContainerCore*>(node);
}
inline const ContainerCore* AsContainer(const NodeCore* node) {
  KELMSHORE_INVARIANT(IsContainer(node));
  return static_cast<const ContainerCore*>(node);
}

// A node's up word holds its parent, or, with the low bit set, its tree:
// both are aligned, so the bit is free.
inline std::uintptr_t UpOfUnattached(const Tree& tree) {
  const auto word = reinterpret_cast<std::uintptr_t>(&tree);
  KELMSHORE_INVARIANT((word & 1) == 0);
  return word | 1;
}
inline std::uintptr_t UpOfChild(const NodeCore* parent) {
  const auto word = reinterpret_cast<std::uintptr_t>(parent);
  KELMSHORE_INVARIANT((word & 1) == 0 && IsContainer(parent));
  return word;
}

inline NodeCore* ParentOf(const NodeCore* node) {
  KELMSHORE_INVARIANT(node->up != 0);  // every node is made with its tree
  if ((node->up & 1) != 0) return nullptr;
  auto* parent = reinterpret_cast<NodeCore*>(node->up);
  KELMSHORE_INVARIANT(IsContainer(parent) && (node->type != NODE_ATTRIBUTE || parent->type == NODE_ELEMENT));
  return parent;
}
// A leaf's parent is always an element or the document, which know their tree.
inline Tree* TreeOf(const NodeCore* node) {
  if (IsContainer(node)) {
    Tree* tree = AsContainer(node)->tree;
    KELMSHORE_INVARIANT(node->up == UpOfUnattached(*tree) || AsContainer(ParentOf(node))->tree == tree);
    return tree;
  }
  if ((node->up & 1) != 0) return reinterpret_cast<Tree*>(node->up & ~std::uintptr_t{1});
  return AsContainer(ParentOf(node))->tree;
}
inline NodeCore* FirstChild(const NodeCore* node) {
  return IsContainer(node) ? AsContainer(node)->firstChild : nullptr;
}
inline NodeCore* LastChild(const NodeCore* node) { return IsContainer(node) ? AsContainer(node)->lastChild : nullptr; }

// Element, instruction target, attribute: the name; empty for the rest.
inline std::string_view NameOf(const NodeCore* node) {
  if (node->type == NODE_ELEMENT) return StoredString(AsContainer(node)->name);
  if (IsNamed(node)) return StoredString(static_cast<const NamedCore*>(node)->name);
  return {};
}
// Text, comment, CDATA, instruction data, attribute: the value; empty for the rest.
inline std::string_view ValueOf(const NodeCore* node) {
  if (IsContainer(node)) return {};
  if (IsNamed(node)) return StoredString(static_cast<const NamedCore*>(node)->value);
  return StoredString(static_cast<const TextCore*>(node)->value);
}

// Where a document's saved form goes, piece by piece: 0 or an error.
class FormWriter {
 public:
  virtual int Write(std::string_view bytes) = 0;

 protected:
  ~FormWriter() = default;
};

// What a tree builds only when it is first looked at: a document saved
// from its stored form rather than from a built tree.
class DeferredContent {
 public:
  virtual ~DeferredContent() = default;
  // The whole document as its save writes it (UTF-8), in order; the first
  // error of out ends it.
  virtual int WriteForm(FormWriter& out) const = 0;
  // Builds the rest of the tree, as the save wrote it.
  virtual void Build(Tree& tree) = 0;
};

// State a tree carries for whoever builds the next document from it.
class TreeAttachment {
 public:
  virtual ~TreeAttachment() = default;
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

  // This tree is the next build of predecessor's document: it takes the
  // memory predecessor holds unused now, and all of it once freed.
  void Succeed(Tree& predecessor);

  // The document object whose current tree this is, or null: it stands for
  // the document node to callers (the root element's parent). No reference.
  IXMLDOMNode* Document() const { return m_document; }
  void SetDocument(IXMLDOMNode* document) { m_document = document; }

  Arena& GetArena() { return m_arena; }
  // The tree's strings (string_store.h): names stored inside their tags,
  // texts, and the caches that share them.
  const char* Name(std::string_view name) { return m_strings.Name(name); }
  const char* CheckedName(std::string_view name) { return m_strings.CheckedName(name); }
  // Whether a name with a colon, or "xmlns", was ever given a copy: only
  // then may the tree break a rule of namespaces (namespaces.h).
  bool HasQualifiedNames() const { return m_strings.HasQualifiedNames(); }
  // The tree's name for an element named by the text at an address before
  // (RememberNameAt), or null: builders name their elements with the same
  // few literals again and again.
  const char* NameAt(const char* text) const { return m_strings.NameAt(text); }
  // The same for a literal of the library's, without reading its text.
  const char* NameOf(LiteralName name) const { return m_strings.NameAtFixed(name.c_str()); }
  // Only for a name that IsXmlName accepts and that reads alike in every
  // code page (portable ASCII).
  void RememberNameAt(const char* text, const char* treeName) { m_strings.RememberNameAt(text, treeName); }
  const char* StoreText(std::string_view xmlText) { return m_strings.StoreText(xmlText); }
  const char* StoreUtf8(std::string_view utf8) { return m_strings.StoreUtf8(utf8); }
  const char* SharedText(std::uint64_t key) const { return m_strings.SharedText(key); }
  NodeCore* Root() { return m_root; }

  // The first attribute of each element that has any.
  NodeCore*& AttributesOf(const NodeCore* element) { return m_attributes[element]; }
  void ForgetAttributes(const NodeCore* element) { m_attributes.erase(element); }
  NodeCore* FirstAttributeOf(const NodeCore* element) const {
    if (!element->hasAttributes) return nullptr;
    const auto found = m_attributes.find(element);
    return found != m_attributes.end() ? found->second : nullptr;
  }

  // Raised by every change, so caches built from the tree know when to go.
  std::uint64_t Version() const { return m_version; }
  void Changed() { ++m_version; }

  // Made on the first query and rebuilt after a change.
  XPathMirror* Mirror();

  // Until the first look at the tree (BuildDeferred), its content is
  // content's; the tree must hold nothing yet that content would change.
  // The nodes it holds are marked, so that only they ask whether to build.
  void Defer(std::unique_ptr<DeferredContent> content);
  const DeferredContent* Deferred() const { return m_deferred.get(); }
  // Every way into the tree's nodes calls this first.
  void BuildDeferred() {
    if (m_deferred != nullptr) BuildDeferredNow();
  }

  void Attach(std::unique_ptr<TreeAttachment> attachment) { m_attachment = std::move(attachment); }
  std::unique_ptr<TreeAttachment> TakeAttachment() { return std::move(m_attachment); }

 private:
  Tree();
  ~Tree();

  void BuildDeferredNow();

  Arena m_arena;
  // The line of successive builds: the tree this one succeeded, and the one
  // that succeeded it (which inherits this one's memory).
  Tree* m_predecessor = nullptr;
  Tree* m_heir = nullptr;
  NodeCore* m_root = nullptr;
  IXMLDOMNode* m_document = nullptr;
  std::size_t m_live = 0;
  std::uint64_t m_version = 0;
  std::unique_ptr<XPathMirror> m_mirror;
  std::unique_ptr<DeferredContent> m_deferred;
  std::unique_ptr<TreeAttachment> m_attachment;
  std::unordered_map<const NodeCore*, NodeCore*> m_attributes;
  StringStore m_strings{m_arena};
};

inline NodeCore* FirstAttribute(const NodeCore* element) {
  return element->type == NODE_ELEMENT ? TreeOf(element)->FirstAttributeOf(element) : nullptr;
}

// A new node of the tree, not attached. The strings are copied; a text
// value is made fit for XML first (see xml_text.h).
NodeCore* NewNode(Tree& tree, DOMNodeType type, std::string_view name, std::string_view value);
// A text node holding text known to be XML text.
NodeCore* NewText(Tree& tree, std::string_view xmlText);
// An element named by a name the tree gave out (Name, CheckedName).
NodeCore* NewElement(Tree& tree, const char* treeName);
// A node of any kind but element made of strings the tree gave out (Name,
// StoreText; null where the kind holds none): for a parser that checked them.
NodeCore* NewLeaf(Tree& tree, DOMNodeType type, const char* treeName, const char* treeValue);

// The node's COM interface, no reference taken.
IXMLDOMNode* InterfaceOf(NodeCore* node);
// Our node behind an interface, or null for an object of another kind.
// Inline: the builder asks this for every element it makes.
inline NodeCore* CoreOf(IUnknown* object) {
  void* core = nullptr;
  if (object == nullptr || object->QueryInterface(kNodeCoreId, &core) != S_OK) return nullptr;
  return static_cast<NodeCore*>(core);
}

// Builds what the node's tree defers: out of line, so that the node
// objects' look-ups stay small enough to be inlined.
void BuildTreeOf(NodeCore* node);

// An engine document's current tree, without building what it defers; null
// for an empty pointer or another kind of object.
inline Tree* CurrentTreeOf(IUnknown* document) {
  void* tree = nullptr;
  if (document == nullptr || document->QueryInterface(kDocumentTreeId, &tree) != S_OK) return nullptr;
  return static_cast<Tree*>(tree);
}

// Tree changes; each returns S_OK or the DOM's error.
HRESULT AppendChild(NodeCore* parent, NodeCore* child);
HRESULT RemoveChild(NodeCore* parent, NodeCore* child);
void Detach(NodeCore* node);
// Links a new node, never attached, as the last child of an element or
// document of its tree, without AppendChild's checks: for building a tree.
inline void AppendNew(NodeCore* parent, NodeCore* child) {
  ContainerCore* container = AsContainer(parent);
  KELMSHORE_INVARIANT(child->up == UpOfUnattached(*container->tree) && child->next == nullptr);
  KELMSHORE_INVARIANT(child->type != NODE_ATTRIBUTE && child->type != NODE_DOCUMENT && child != parent);
  child->up = UpOfChild(container);
  (container->lastChild != nullptr ? container->lastChild->next : container->firstChild) = child;
  container->lastChild = child;
}
// The sibling before node, or null (also for an attribute).
NodeCore* PreviousSibling(const NodeCore* node);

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
