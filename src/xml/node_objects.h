// The node objects: each node is the COM object of its interface chain,
// made in its tree's arena. NodeMethods implements IXMLDOMNode over the node
// core that Core() names, so the document object shares it.
#pragma once

#include "xml/com_support.h"
#include "xml/tree.h"

#include <cstdint>
#include <type_traits>

namespace kelmshore::detail {

template <class I>
class NodeMethods : public I {
 public:
  using Interface = I;
  virtual NodeCore* Core() = 0;

  HRESULT get_nodeName(BSTR* name) override;
  HRESULT get_nodeType(DOMNodeType* type) override;
  HRESULT get_parentNode(IXMLDOMNode** parent) override;
  HRESULT get_childNodes(IXMLDOMNodeList** children) override;
  HRESULT get_firstChild(IXMLDOMNode** child) override;
  HRESULT get_lastChild(IXMLDOMNode** child) override;
  HRESULT get_previousSibling(IXMLDOMNode** sibling) override;
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override;
  HRESULT hasChildNodes(VARIANT_BOOL* has) override;
  HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override;
  HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
  HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) override;
  HRESULT get_text(BSTR* text) override;
  HRESULT put_text(const char* text) override;
  HRESULT get_xml(BSTR* xml) override;
  HRESULT selectNodes(const char* query, IXMLDOMNodeList** result) override;
  HRESULT selectSingleNode(const char* query, IXMLDOMNode** result) override;

 protected:
  ~NodeMethods() = default;
};

class ElementMethods : public NodeMethods<IXMLDOMElement> {
 public:
  HRESULT get_tagName(BSTR* name) override;
  HRESULT getAttribute(const char* name, BSTR* value) override;
  HRESULT setAttribute(const char* name, const char* value) override;
  HRESULT removeAttribute(const char* name) override;

 protected:
  ~ElementMethods() = default;
};

template <class I>
class CharacterDataMethods : public NodeMethods<I> {
 public:
  HRESULT get_data(BSTR* data) override;
  HRESULT put_data(const char* data) override;
  HRESULT get_length(long* length) override;

 protected:
  ~CharacterDataMethods() = default;
};

class InstructionMethods : public NodeMethods<IXMLDOMProcessingInstruction> {
 public:
  HRESULT get_target(BSTR* target) override;
  HRESULT get_data(BSTR* data) override;
  HRESULT put_data(const char* data) override;

 protected:
  ~InstructionMethods() = default;
};

class AttributeMethods : public NodeMethods<IXMLDOMAttribute> {
 public:
  HRESULT get_name(BSTR* name) override;
  HRESULT get_value(BSTR* value) override;
  HRESULT put_value(const char* value) override;

 protected:
  ~AttributeMethods() = default;
};

// A node of a tree, over the core of its Kind. Its count going from 0 to 1
// holds the tree, from 1 to 0 drops it; the node itself is freed with its tree.
template <class Methods, class Kind>
class TreeNode final : public Methods, public Kind {
 public:
  NodeCore* Core() override {
    if (this->deferred) BuildTreeOf(this);
    return this;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == kNodeCoreId) {
      if (this->deferred) BuildTreeOf(this);
      *object = static_cast<NodeCore*>(this);
      return S_OK;
    }
    if (!Implements<typename Methods::Interface>(iid)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<typename Methods::Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override {
    if (++this->references == 1) TreeOf(this)->Hold();
    return this->references;
  }
  ULONG Release() override {
    const ULONG left = --this->references;
    if (left == 0) TreeOf(this)->Drop();  // may free this node
    return left;
  }
};

using ElementNode = TreeNode<ElementMethods, ContainerCore>;
using TextNode = TreeNode<CharacterDataMethods<IXMLDOMText>, TextCore>;
using CommentNode = TreeNode<CharacterDataMethods<IXMLDOMComment>, TextCore>;
using CDataNode = TreeNode<CharacterDataMethods<IXMLDOMCDATASection>, TextCore>;
using InstructionNode = TreeNode<InstructionMethods, NamedCore>;
using AttributeNode = TreeNode<AttributeMethods, NamedCore>;
using DocumentNode = TreeNode<NodeMethods<IXMLDOMNode>, ContainerCore>;

// The object of a core known to be of that kind.
template <class Node>
Node* ObjectOf(NodeCore* core) {
  return static_cast<Node*>(core);
}

// A node of the tree, not attached; name and value are the tree's already,
// each taken where the kind holds one.
template <class Node>
Node* MakeNodeOf(Tree& tree, DOMNodeType type, const char* name, const char* value) {
  Node* node = tree.GetArena().Make<Node>();
  node->type = type;
  node->up = reinterpret_cast<std::uintptr_t>(&tree) | 1;
  if constexpr (std::is_base_of_v<ContainerCore, Node>) {
    node->tree = &tree;
    node->name = name;
  } else if constexpr (std::is_base_of_v<NamedCore, Node>) {
    node->name = name;
    node->value = value;
  } else {
    node->value = value;
  }
  return node;
}

// NewElement inline, for the builder that makes every element of a rebuild.
inline NodeCore* MakeElement(Tree& tree, const char* treeName) {
  return MakeNodeOf<ElementNode>(tree, NODE_ELEMENT, treeName, nullptr);
}
// A text node holding a stored string of the tree (StoreText, SharedText).
inline NodeCore* MakeStoredText(Tree& tree, const char* stored) {
  return MakeNodeOf<TextNode>(tree, NODE_TEXT, nullptr, stored);
}

extern template class NodeMethods<IXMLDOMDocument2>;

}  // namespace kelmshore::detail
