#include "xml/tree.h"

#include "xml/node_objects.h"
#include "xml/xml_text.h"
#include "xml/xpath.h"

#include <cstring>
#include <limits>
#include <new>

namespace kelmshore::detail {
namespace {

constexpr char kEmptyStoredString[6] = {};

// Room for a stored string of size bytes: its size, its lead byte, then
// the bytes and a NUL. Returns where the bytes go.
char* AllocateStored(Arena& arena, std::size_t size, std::size_t extra, char lead) {
  // The size has four bytes, as a BSTR's length has: no text of the DOM is longer.
  if (size > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* block = static_cast<char*>(arena.Allocate(5 + size + extra + 1, 1));
  const auto stored = static_cast<std::uint32_t>(size);
  std::memcpy(block, &stored, sizeof stored);
  block[4] = lead;
  block[5 + size + extra] = '\0';
  return block + 5;
}

// Text entering the DOM; the fast path checks it while copying it as it is.
const char* CopyText(Tree& tree, std::string_view utf8) {
  if (utf8.size() <= kShortText) return IsXmlText(utf8) ? tree.StoreText(utf8) : tree.StoreText(ToXmlText(utf8));
  char* copy = AllocateStored(tree.GetArena(), utf8.size(), 0, '\0');
  if (!CopyIfXmlText(utf8, copy)) return tree.StoreText(ToXmlText(utf8));
  return copy;
}

// The first and the last word of n bytes, which overlap where n is less than two words.
template <class Word>
bool SameEnds(const char* a, const char* b, std::size_t n) {
  Word a1, a2, b1, b2;
  std::memcpy(&a1, a, sizeof a1);
  std::memcpy(&a2, a + n - sizeof a2, sizeof a2);
  std::memcpy(&b1, b, sizeof b1);
  std::memcpy(&b2, b + n - sizeof b2, sizeof b2);
  return a1 == b1 && a2 == b2;
}

// The same bytes, compared without a call for the short names and texts
// that documents repeat.
bool SameText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 4) return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
  if (n <= 8) return SameEnds<std::uint32_t>(a.data(), b.data(), n);
  if (n > 8 && n <= 16) return SameEnds<std::uint64_t>(a.data(), b.data(), n);
  return a == b;
}

// True when stored holds name; a name the tree gave out is known by its place.
bool IsStored(const char* stored, std::string_view name) {
  const std::string_view text = StoredString(stored);
  return (stored == name.data() && text.size() == name.size()) || SameText(text, name);
}

bool IsAncestorOrSelf(const NodeCore* candidate, const NodeCore* node) {
  for (; node != nullptr; node = ParentOf(node)) {
    if (node == candidate) return true;
  }
  return false;
}

void SetValue(NodeCore* node, const char* value) {
  if (IsNamed(node)) {
    static_cast<NamedCore*>(node)->value = value;
  } else if (!IsContainer(node)) {
    static_cast<TextCore*>(node)->value = value;
  }
}

}  // namespace

const char* EmptyStoredString() { return kEmptyStoredString + 5; }

Tree::Tree() { m_root = MakeNodeOf<DocumentNode>(*this, NODE_DOCUMENT, EmptyStoredString(), nullptr); }
Tree::~Tree() {
  if (m_heir != nullptr) m_arena.GiveBlocksTo(m_heir->m_arena);
  if (m_predecessor != nullptr) m_predecessor->m_heir = m_heir;
  if (m_heir != nullptr) m_heir->m_predecessor = m_predecessor;
}

void Tree::Succeed(Tree& predecessor) {
  if (&predecessor == this || m_predecessor != nullptr || m_heir != nullptr) return;
  m_arena.TakeSparesOf(predecessor.m_arena);
  // Inserted right after predecessor, in front of any heir it had.
  m_heir = predecessor.m_heir;
  if (m_heir != nullptr) m_heir->m_predecessor = this;
  predecessor.m_heir = this;
  m_predecessor = &predecessor;
}

Tree* Tree::Create() {
  auto* tree = new Tree();
  tree->Hold();
  return tree;
}

namespace {

// The document node and its children: all a tree holds when it defers.
void MarkDeferred(NodeCore* root, bool deferred) {
  root->deferred = deferred;
  for (NodeCore* c = AsContainer(root)->firstChild; c != nullptr; c = c->next) c->deferred = deferred;
}

}  // namespace

void Tree::Defer(std::unique_ptr<DeferredContent> content) {
  m_deferred = std::move(content);
  MarkDeferred(m_root, m_deferred != nullptr);
}

void Tree::BuildDeferredNow() {
  // Taken first: what Build does to the tree must not build it again.
  std::unique_ptr<DeferredContent> content = std::move(m_deferred);
  MarkDeferred(m_root, false);
  content->Build(*this);
  Changed();
}

void BuildTreeOf(NodeCore* node) { TreeOf(node)->BuildDeferred(); }

void Tree::Drop() {
  if (--m_live == 0) delete this;
}

std::size_t Tree::SlotOf(std::string_view name) const {
  return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 + static_cast<unsigned char>(name.back())) %
         (sizeof m_recentNames / sizeof m_recentNames[0]);
}

const char* Tree::Name(std::string_view name) {
  if (name.empty()) return EmptyStoredString();
  const std::size_t slot = SlotOf(name);
  const char*& recent = m_recentNames[slot];
  if (recent == nullptr || !IsStored(recent, name)) {
    recent = InternTag(name);
    m_recentNameChecked[slot] = false;
  }
  return recent;
}

// Stored as "<name></name>", the name itself after the '<'.
const char* Tree::InternTag(std::string_view name) {
  if (name.find(':') != std::string_view::npos || name == "xmlns") m_qualifiedNames = true;
  char* tags = AllocateStored(m_arena, name.size(), name.size() + 5, '<');
  char* at = tags;
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = '>';
  *at++ = '<';
  *at++ = '/';
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '>';
  return tags;
}

const char* Tree::CheckedName(std::string_view name) {
  if (name.empty()) return nullptr;
  const std::size_t slot = SlotOf(name);
  const char* recent = m_recentNames[slot];
  if (m_recentNameChecked[slot] && IsStored(recent, name)) return recent;
  if (!IsXmlName(name)) return nullptr;
  const char* copy = Name(name);
  m_recentNameChecked[slot] = true;
  return copy;
}

const char* Tree::NameAt(const char* text) const {
  if (m_namesAt == nullptr) return nullptr;
  for (std::size_t i = 0; i < sizeof m_namesAt->at / sizeof m_namesAt->at[0]; ++i) {
    if (m_namesAt->at[i] != text) continue;
    const std::string_view name = StoredString(m_namesAt->name[i]);
    // strncmp stops at the end of the text, which may be shorter than the name.
    const bool same = std::strncmp(text, name.data(), name.size()) == 0 && text[name.size()] == '\0';
    return same ? m_namesAt->name[i] : nullptr;
  }
  return nullptr;
}

void Tree::RememberNameAt(const char* text, const char* treeName) {
  if (m_namesAt == nullptr) m_namesAt = m_arena.Make<NamesAt>();
  const std::size_t slot = m_namesAt->next++ % (sizeof m_namesAt->at / sizeof m_namesAt->at[0]);
  m_namesAt->at[slot] = text;
  m_namesAt->name[slot] = treeName;
}

const char* Tree::StoreText(std::string_view xmlText) {
  if (xmlText.empty()) return EmptyStoredString();
  if (xmlText.size() > kShortText) {
    char* copy = AllocateStored(m_arena, xmlText.size(), 0, '\0');
    std::memcpy(copy, xmlText.data(), xmlText.size());
    return copy;
  }
  if (m_shortTexts == nullptr) m_shortTexts = m_arena.Make<ShortTexts>();
  const std::uint64_t key = ShortTextKey(xmlText);
  const std::size_t slot = ShortTextSlot(key);
  if (m_shortTexts->key[slot] != key) {
    char* copy = AllocateStored(m_arena, xmlText.size(), 0, '\0');
    std::memcpy(copy, xmlText.data(), xmlText.size());
    m_shortTexts->text[slot] = copy;
    m_shortTexts->key[slot] = key;
  }
  return m_shortTexts->text[slot];
}

XPathMirror* Tree::Mirror() {
  if (!m_mirror || m_mirror->BuiltAt() != m_version) m_mirror = std::make_unique<XPathMirror>(m_root, m_version);
  return m_mirror.get();
}

namespace {

NodeCore* MakeNode(Tree& tree, DOMNodeType type, const char* name, const char* value) {
  switch (type) {
    case NODE_ELEMENT: return MakeNodeOf<ElementNode>(tree, type, name, value);
    case NODE_TEXT: return MakeNodeOf<TextNode>(tree, type, name, value);
    case NODE_COMMENT: return MakeNodeOf<CommentNode>(tree, type, name, value);
    case NODE_CDATA_SECTION: return MakeNodeOf<CDataNode>(tree, type, name, value);
    case NODE_PROCESSING_INSTRUCTION: return MakeNodeOf<InstructionNode>(tree, type, name, value);
    case NODE_ATTRIBUTE: return MakeNodeOf<AttributeNode>(tree, type, name, value);
    default: return nullptr;
  }
}

bool IsKnownType(DOMNodeType type) {
  return type == NODE_ELEMENT || type == NODE_TEXT || type == NODE_COMMENT || type == NODE_CDATA_SECTION ||
         type == NODE_PROCESSING_INSTRUCTION || type == NODE_ATTRIBUTE;
}

}  // namespace

NodeCore* NewNode(Tree& tree, DOMNodeType type, std::string_view name, std::string_view value) {
  if (!IsKnownType(type)) return nullptr;
  const char* treeName = type == NODE_ELEMENT || type == NODE_PROCESSING_INSTRUCTION || type == NODE_ATTRIBUTE
                             ? tree.Name(name)
                             : EmptyStoredString();
  const char* treeValue = type == NODE_ELEMENT ? EmptyStoredString() : CopyText(tree, value);
  return MakeNode(tree, type, treeName, treeValue);
}

NodeCore* NewText(Tree& tree, std::string_view xmlText) {
  return MakeNode(tree, NODE_TEXT, nullptr, tree.StoreText(xmlText));
}

NodeCore* NewElement(Tree& tree, const char* treeName) { return MakeElement(tree, treeName); }

NodeCore* NewLeaf(Tree& tree, DOMNodeType type, const char* treeName, const char* treeValue) {
  return type == NODE_ELEMENT ? nullptr : MakeNode(tree, type, treeName, treeValue);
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
      IXMLDOMNode* document = TreeOf(node)->Document();
      return document != nullptr ? document : ObjectOf<DocumentNode>(node);
    }
    default: return nullptr;
  }
}

NodeCore* PreviousSibling(const NodeCore* node) {
  const NodeCore* parent = ParentOf(node);
  if (parent == nullptr || node->type == NODE_ATTRIBUTE) return nullptr;
  NodeCore* previous = nullptr;
  for (NodeCore* c = FirstChild(parent); c != nullptr && c != node; c = c->next) previous = c;
  return previous;
}

void Detach(NodeCore* node) {
  NodeCore* parent = ParentOf(node);
  if (parent == nullptr) return;
  Tree* tree = TreeOf(node);
  if (node->type == NODE_ATTRIBUTE) {
    NodeCore*& first = tree->AttributesOf(parent);
    NodeCore* previous = nullptr;
    for (NodeCore* a = first; a != nullptr && a != node; a = a->next) previous = a;
    (previous != nullptr ? previous->next : first) = node->next;
    if (first == nullptr) {
      tree->ForgetAttributes(parent);
      parent->hasAttributes = false;
    }
  } else {
    ContainerCore* container = AsContainer(parent);
    NodeCore* previous = nullptr;
    for (NodeCore* c = container->firstChild; c != nullptr && c != node; c = c->next) previous = c;
    (previous != nullptr ? previous->next : container->firstChild) = node->next;
    if (container->lastChild == node) container->lastChild = previous;
  }
  node->next = nullptr;
  node->up = reinterpret_cast<std::uintptr_t>(tree) | 1;
  tree->Changed();
}

HRESULT AppendChild(NodeCore* parent, NodeCore* child) {
  if (parent == nullptr || child == nullptr) return E_INVALIDARG;
  // Already where it would go: what re-appending a node just built finds.
  if (parent->type == NODE_ELEMENT && AsContainer(parent)->lastChild == child) return S_OK;
  // The builder's case first: a new leaf or empty element under an element.
  if (parent->type == NODE_ELEMENT && child != parent && (child->up & 1) != 0 && FirstChild(child) == nullptr &&
      child->type != NODE_ATTRIBUTE && child->type != NODE_DOCUMENT) {
    Tree* tree = AsContainer(parent)->tree;
    if (child->up != (reinterpret_cast<std::uintptr_t>(tree) | 1)) return E_INVALIDARG;
    AppendNew(parent, child);
    tree->Changed();
    return S_OK;
  }
  Tree* tree = TreeOf(parent);
  if (TreeOf(child) != tree) return E_INVALIDARG;  // nodes never move between documents
  if (child->type == NODE_ATTRIBUTE || child->type == NODE_DOCUMENT) return E_INVALIDARG;
  // Only a node with children, and not already a child of parent, can hold
  // parent below it; the walk up is skipped for the rest (the hot path).
  if (child == parent) return E_INVALIDARG;
  if (FirstChild(child) != nullptr && ParentOf(child) != parent && IsAncestorOrSelf(child, parent)) {
    return E_INVALIDARG;
  }
  switch (parent->type) {
    case NODE_ELEMENT: break;
    case NODE_DOCUMENT: {
      // A document holds one element and no text.
      if (child->type == NODE_TEXT || child->type == NODE_CDATA_SECTION) return E_FAIL;
      if (child->type == NODE_ELEMENT) {
        for (const NodeCore* c = FirstChild(parent); c != nullptr; c = c->next) {
          if (c->type == NODE_ELEMENT && c != child) return E_FAIL;
        }
      }
      break;
    }
    default: return E_FAIL;  // leaves have no children
  }
  ContainerCore* container = AsContainer(parent);
  if (container->lastChild == child) return S_OK;  // already where it would go
  Detach(child);
  AppendNew(container, child);
  tree->Changed();
  return S_OK;
}

HRESULT RemoveChild(NodeCore* parent, NodeCore* child) {
  if (parent == nullptr || child == nullptr || ParentOf(child) != parent || child->type == NODE_ATTRIBUTE) {
    return E_INVALIDARG;
  }
  Detach(child);
  return S_OK;
}

std::string TextOf(const NodeCore* node) {
  if (!IsContainer(node)) return std::string(ValueOf(node));
  std::string text;
  // Walks the subtree without recursion: loaded trees are shallow, built ones need not be.
  const NodeCore* at = AsContainer(node)->firstChild;
  while (at != nullptr) {
    if (at->type == NODE_TEXT || at->type == NODE_CDATA_SECTION) text.append(ValueOf(at));
    if (at->type == NODE_ELEMENT && AsContainer(at)->firstChild != nullptr) {
      at = AsContainer(at)->firstChild;
      continue;
    }
    while (at != nullptr && at->next == nullptr) {
      at = ParentOf(at);
      if (at == node) return text;
    }
    if (at != nullptr) at = at->next;
  }
  return text;
}

bool SingleTextOf(const NodeCore* node, std::string_view& text) {
  if (!IsContainer(node)) {
    text = ValueOf(node);
    return true;
  }
  const NodeCore* only = AsContainer(node)->firstChild;
  if (node->type != NODE_ELEMENT || only == nullptr || only != AsContainer(node)->lastChild) return false;
  if (only->type != NODE_TEXT && only->type != NODE_CDATA_SECTION) return false;
  text = ValueOf(only);
  return true;
}

void SetTextOf(NodeCore* node, std::string_view utf8) {
  Tree& tree = *TreeOf(node);
  if (!IsContainer(node)) {
    SetValue(node, CopyText(tree, utf8));
    tree.Changed();
    return;
  }
  ContainerCore* container = AsContainer(node);
  while (container->firstChild != nullptr) Detach(container->firstChild);
  if (!utf8.empty() && node->type == NODE_ELEMENT) AppendChild(node, NewNode(tree, NODE_TEXT, {}, utf8));
  tree.Changed();
}

NodeCore* FindAttribute(const NodeCore* element, std::string_view name) {
  for (NodeCore* a = FirstAttribute(element); a != nullptr; a = a->next) {
    if (NameOf(a) == name) return a;
  }
  return nullptr;
}

void SetAttribute(NodeCore* element, std::string_view name, std::string_view utf8) {
  Tree& tree = *TreeOf(element);
  if (NodeCore* existing = FindAttribute(element, name)) {
    SetValue(existing, CopyText(tree, utf8));
  } else {
    NodeCore* attribute = NewNode(tree, NODE_ATTRIBUTE, name, utf8);
    attribute->up = reinterpret_cast<std::uintptr_t>(element);
    NodeCore*& first = tree.AttributesOf(element);
    NodeCore* last = first;
    while (last != nullptr && last->next != nullptr) last = last->next;
    (last != nullptr ? last->next : first) = attribute;
    element->hasAttributes = true;
  }
  tree.Changed();
}

void RemoveAttribute(NodeCore* element, std::string_view name) {
  if (NodeCore* existing = FindAttribute(element, name)) Detach(existing);
}

}  // namespace kelmshore::detail
