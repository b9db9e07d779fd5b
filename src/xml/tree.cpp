/*
 * Makes, links, moves and removes the nodes of one tree, and runs the tree's own life from Create
 * to the last Drop. Nodes and strings come from the tree's arena, so taking a node out only
 * unlinks it: its up word then names the tree instead of a parent, and it can be attached again.
 * Edits end in Changed, whose version number tells Mirror when its XPath copy is out of date.
 * AppendChild checks a request, uses Detach to free the child from its old place, and leaves the
 * linking to AppendNew.
 */
#include "xml/tree.h"

#include "xml/node_objects.h"
#include "xml/xpath.h"

namespace kelmshore::detail {
namespace {

// Climbs from node to the top; ParentOf gives null for the document node and for an unattached
// node, which ends the loop.
bool IsAncestorOrSelf(const NodeCore* candidate, const NodeCore* node) {
  for (; node != nullptr; node = ParentOf(node)) {
    if (node == candidate) return true;
  }
  return false;
}

// The value must be a stored string of this tree, since ValueOf reads the size kept in front of
// it. A container has no value field and is left alone.
void SetValue(NodeCore* node, const char* value) {
  if (IsNamed(node)) {
    static_cast<NamedCore*>(node)->value = value;
  } else if (!IsContainer(node)) {
    static_cast<TextCore*>(node)->value = value;
  }
}

}  // namespace

Tree::Tree() { m_root = MakeNodeOf<DocumentNode>(*this, NODE_DOCUMENT, EmptyStoredString(), nullptr); }
// Leaves the line of builds as from a linked list. With A, B, C in succession, freeing B hands its
// blocks to C, then A's heir becomes C and C's predecessor becomes A.
Tree::~Tree() {
  KELMSHORE_INVARIANT(m_heir == nullptr || m_heir->m_predecessor == this);
  KELMSHORE_INVARIANT(m_predecessor == nullptr || m_predecessor->m_heir == this);
  if (m_heir != nullptr) m_arena.GiveBlocksTo(m_heir->m_arena);
  if (m_predecessor != nullptr) m_predecessor->m_heir = m_heir;
  if (m_heir != nullptr) m_heir->m_predecessor = m_predecessor;
}

// Only a tree not yet in any line may join one; otherwise the call does nothing. If A already has
// heir B, C.Succeed(A) gives A, C, B.
void Tree::Succeed(Tree& predecessor) {
  if (&predecessor == this || m_predecessor != nullptr || m_heir != nullptr) return;
  m_arena.TakeSparesOf(predecessor.m_arena);
  // Inserted right after predecessor, in front of any heir it had.
  m_heir = predecessor.m_heir;
  if (m_heir != nullptr) m_heir->m_predecessor = this;
  predecessor.m_heir = this;
  m_predecessor = &predecessor;
}

// The count starts at 0, so this Hold makes it 1 and a single matching Drop frees the tree.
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

// The marks follow the pointer: null content clears them again.
void Tree::Defer(std::unique_ptr<DeferredContent> content) {
  m_deferred = std::move(content);
  MarkDeferred(m_root, m_deferred != nullptr);
}

void Tree::BuildDeferredNow() {
  // Taken first: what Build does to the tree must not build it again.
  std::unique_ptr<DeferredContent> content = std::move(m_deferred);
  // Cleared before Build, so the nodes it works on no longer ask for a build, and while the walk
  // covers just the few nodes held so far.
  MarkDeferred(m_root, false);
  content->Build(*this);
  Changed();
}

void BuildTreeOf(NodeCore* node) { TreeOf(node)->BuildDeferred(); }

// The tree may be gone on return, so a caller must not touch it or its nodes after giving up its
// own reference.
void Tree::Drop() {
  if (--m_live == 0) delete this;
}

// A mirror built at version 5 is replaced once Changed has made it 6, so the returned pointer
// holds only until a later call after a change.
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

// The same six kinds as in MakeNode; the two lists must agree. NewNode asks this first, so that an
// unknown kind stores no strings in the arena.
bool IsKnownType(DOMNodeType type) {
  return type == NODE_ELEMENT || type == NODE_TEXT || type == NODE_COMMENT || type == NODE_CDATA_SECTION ||
         type == NODE_PROCESSING_INSTRUCTION || type == NODE_ATTRIBUTE;
}

}  // namespace

NodeCore* NewNode(Tree& tree, DOMNodeType type, std::string_view name, std::string_view value) {
  if (!IsKnownType(type)) return nullptr;
  // For the other kinds the name argument is ignored, as an element's value is below.
  const char* treeName = type == NODE_ELEMENT || type == NODE_PROCESSING_INSTRUCTION || type == NODE_ATTRIBUTE
                             ? tree.Name(name)
                             : EmptyStoredString();
  const char* treeValue = type == NODE_ELEMENT ? EmptyStoredString() : tree.StoreUtf8(value);
  return MakeNode(tree, type, treeName, treeValue);
}

NodeCore* NewText(Tree& tree, std::string_view xmlText) {
  return MakeNode(tree, NODE_TEXT, nullptr, tree.StoreText(xmlText));
}

NodeCore* NewElement(Tree& tree, const char* treeName) { return MakeElement(tree, treeName); }

// An element is refused here; a document gets null from MakeNode.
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

// Walks from the first child, so the cost grows with the node's position. Attributes are not in
// the child list and are turned away first.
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
  // Read while the node is still attached: a leaf finds its tree through its parent.
  Tree* tree = TreeOf(node);
  if (node->type == NODE_ATTRIBUTE) {
    NodeCore*& first = tree->AttributesOf(parent);
    NodeCore* previous = nullptr;
    for (NodeCore* a = first; a != nullptr && a != node; a = a->next) previous = a;
    KELMSHORE_INVARIANT((previous != nullptr ? previous->next : first) == node);  // among its element's attributes
    (previous != nullptr ? previous->next : first) = node->next;
    // The table entry and the hasAttributes bit go together. The reference first points into that
    // entry and must not be used after it is erased.
    if (first == nullptr) {
      tree->ForgetAttributes(parent);
      parent->hasAttributes = false;
    }
  } else {
    ContainerCore* container = AsContainer(parent);
    NodeCore* previous = nullptr;
    for (NodeCore* c = container->firstChild; c != nullptr && c != node; c = c->next) previous = c;
    KELMSHORE_INVARIANT((previous != nullptr ? previous->next : container->firstChild) == node);
    KELMSHORE_INVARIANT((node->next == nullptr) == (container->lastChild == node));
    (previous != nullptr ? previous->next : container->firstChild) = node->next;
    // For an only child previous is null, so both ends of the list become null together.
    if (container->lastChild == node) container->lastChild = previous;
  }
  // AppendNew requires a null next and an up word that names the tree, so both are reset here.
  node->next = nullptr;
  node->up = UpOfUnattached(*tree);
  tree->Changed();
}

HRESULT AppendChild(NodeCore* parent, NodeCore* child) {
  if (parent == nullptr || child == nullptr) return E_INVALIDARG;
  // Already where it would go: what re-appending a node just built finds.
  if (IsContainer(parent) && AsContainer(parent)->lastChild == child) return S_OK;
  Tree* tree = TreeOf(parent);
  if (TreeOf(child) != tree) return E_INVALIDARG;  // nodes never move between documents
  if (child->type == NODE_ATTRIBUTE || child->type == NODE_DOCUMENT || child == parent) return E_INVALIDARG;
  // Only a node with children, and not already a child of parent, can hold
  // parent below it; the walk up is skipped for the rest (the builder's
  // new leaves and empty elements).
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
          // The c != child test lets the document's own element be appended again, which moves it
          // to the end, behind a comment for example.
          if (c->type == NODE_ELEMENT && c != child) return E_FAIL;
        }
      }
      break;
    }
    default: return E_FAIL;  // leaves have no children
  }
  // Comes after all the checks, so a refused append leaves the child where it was. AppendNew takes
  // only unattached nodes.
  if (ParentOf(child) != nullptr) Detach(child);
  AppendNew(parent, child);
  tree->Changed();
  return S_OK;
}

HRESULT RemoveChild(NodeCore* parent, NodeCore* child) {
  // An attribute's parent is its element, so the parent test alone would let it through.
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
    // Comments and instructions below the node add nothing, though a comment asked for its own
    // text returns its value above.
    if (at->type == NODE_TEXT || at->type == NODE_CDATA_SECTION) text.append(ValueOf(at));
    if (at->type == NODE_ELEMENT && AsContainer(at)->firstChild != nullptr) {
      at = AsContainer(at)->firstChild;
      continue;
    }
    // Climbs until a node has a next sibling, or back to the start, which ends the walk. In
    // <a>x<b>y</b>z</a>, after y it climbs to b, moves on to z, then climbs to a and returns
    // "xyz".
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
  // An element without children gives false too, although its text is empty; the caller then falls
  // back on TextOf.
  if (node->type != NODE_ELEMENT || only == nullptr || only != AsContainer(node)->lastChild) return false;
  if (only->type != NODE_TEXT && only->type != NODE_CDATA_SECTION) return false;
  text = ValueOf(only);
  return true;
}

void SetTextOf(NodeCore* node, std::string_view utf8) {
  Tree& tree = *TreeOf(node);
  if (!IsContainer(node)) {
    SetValue(node, tree.StoreUtf8(utf8));
    tree.Changed();
    return;
  }
  ContainerCore* container = AsContainer(node);
  while (container->firstChild != nullptr) Detach(container->firstChild);
  // Detaching frees no string, so utf8 may even be a view of the text just removed. The type test
  // keeps text out of a document, where AppendChild would refuse it.
  if (!utf8.empty() && node->type == NODE_ELEMENT) AppendChild(node, NewNode(tree, NODE_TEXT, {}, utf8));
  tree.Changed();
}

// Compares the whole name byte by byte, so case and any prefix count. A node that is not an
// element has no attributes and gives null.
NodeCore* FindAttribute(const NodeCore* element, std::string_view name) {
  for (NodeCore* a = FirstAttribute(element); a != nullptr; a = a->next) {
    if (NameOf(a) == name) return a;
  }
  return nullptr;
}

void SetAttribute(NodeCore* element, std::string_view name, std::string_view utf8) {
  Tree& tree = *TreeOf(element);
  if (NodeCore* existing = FindAttribute(element, name)) {
    SetValue(existing, tree.StoreUtf8(utf8));
  } else {
    NodeCore* attribute = NewNode(tree, NODE_ATTRIBUTE, name, utf8);
    attribute->up = UpOfChild(element);
    // Creates the table entry, as null, for an element's first attribute. New attributes go to the
    // end, so they keep the order in which they were set, while an existing one keeps its place.
    NodeCore*& first = tree.AttributesOf(element);
    NodeCore* last = first;
    while (last != nullptr && last->next != nullptr) last = last->next;
    (last != nullptr ? last->next : first) = attribute;
    // Without this bit FirstAttributeOf returns null and does not look in the table.
    element->hasAttributes = true;
  }
  tree.Changed();
}

// A name that is not there changes nothing, and the version stays as it was.
void RemoveAttribute(NodeCore* element, std::string_view name) {
  if (NodeCore* existing = FindAttribute(element, name)) Detach(existing);
}

}  // namespace kelmshore::detail
