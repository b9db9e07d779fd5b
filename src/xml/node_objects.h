// The node objects: each node is the COM object of its interface chain,
// made in its tree's arena. NodeMethods implements IXMLDOMNode over the node
// core that Core() names, so the document object shares it.
#pragma once

#include "xml/com_support.h"
#include "xml/sdk_surface.h"
#include "xml/tree.h"

#include <cstdint>
#include <type_traits>

namespace kelmshore::detail {

template <class I>
class NodeMethods : public NodeSurface<I> {
 public:
  using Interface = I;
  virtual NodeCore* Core() = 0;

  HRESULT KELMSHORE_COM_CALL get_nodeName(BSTR* name) override;
  HRESULT KELMSHORE_COM_CALL get_nodeType(DOMNodeType* type) override;
  HRESULT KELMSHORE_COM_CALL get_parentNode(IXMLDOMNode** parent) override;
  HRESULT KELMSHORE_COM_CALL get_childNodes(IXMLDOMNodeList** children) override;
  HRESULT KELMSHORE_COM_CALL get_firstChild(IXMLDOMNode** child) override;
  HRESULT KELMSHORE_COM_CALL get_lastChild(IXMLDOMNode** child) override;
  HRESULT KELMSHORE_COM_CALL get_previousSibling(IXMLDOMNode** sibling) override;
  HRESULT KELMSHORE_COM_CALL get_nextSibling(IXMLDOMNode** sibling) override;
  HRESULT KELMSHORE_COM_CALL hasChildNodes(VARIANT_BOOL* has) override;
  HRESULT KELMSHORE_COM_CALL get_attributes(IXMLDOMNamedNodeMap** attributes) override;
  HRESULT KELMSHORE_COM_CALL appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override;
  HRESULT KELMSHORE_COM_CALL removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) override;
  HRESULT KELMSHORE_COM_CALL get_text(BSTR* text) override;
  HRESULT KELMSHORE_COM_CALL put_text(ComText text) override;
  HRESULT KELMSHORE_COM_CALL get_xml(BSTR* xml) override;
  HRESULT KELMSHORE_COM_CALL selectNodes(ComText query, IXMLDOMNodeList** result) override;
  HRESULT KELMSHORE_COM_CALL selectSingleNode(ComText query, IXMLDOMNode** result) override;

 protected:
  ~NodeMethods() = default;
};

class ElementMethods : public ElementSurface<NodeMethods<IXMLDOMElement>> {
 public:
  HRESULT KELMSHORE_COM_CALL get_tagName(BSTR* name) override;
#if defined(_WIN32)
  HRESULT KELMSHORE_COM_CALL getAttribute(ComText name, VARIANT* value) override;
  HRESULT KELMSHORE_COM_CALL setAttribute(ComText name, VARIANT value) override;
#else
  HRESULT KELMSHORE_COM_CALL getAttribute(ComText name, BSTR* value) override;
  HRESULT KELMSHORE_COM_CALL setAttribute(ComText name, ComText value) override;
#endif
  HRESULT KELMSHORE_COM_CALL removeAttribute(ComText name) override;

 protected:
  ~ElementMethods() = default;
};

template <class I>
class CharacterDataMethods : public CharacterDataSurface<NodeMethods<I>> {
 public:
  HRESULT KELMSHORE_COM_CALL get_data(BSTR* data) override;
  HRESULT KELMSHORE_COM_CALL put_data(ComText data) override;
  HRESULT KELMSHORE_COM_CALL get_length(long* length) override;

 protected:
  ~CharacterDataMethods() = default;
};

class InstructionMethods : public NodeMethods<IXMLDOMProcessingInstruction> {
 public:
  HRESULT KELMSHORE_COM_CALL get_target(BSTR* target) override;
  HRESULT KELMSHORE_COM_CALL get_data(BSTR* data) override;
  HRESULT KELMSHORE_COM_CALL put_data(ComText data) override;

 protected:
  ~InstructionMethods() = default;
};

class AttributeMethods : public NodeMethods<IXMLDOMAttribute> {
 public:
  HRESULT KELMSHORE_COM_CALL get_name(BSTR* name) override;
#if defined(_WIN32)
  HRESULT KELMSHORE_COM_CALL get_value(VARIANT* value) override;
  HRESULT KELMSHORE_COM_CALL put_value(VARIANT value) override;
#else
  HRESULT KELMSHORE_COM_CALL get_value(BSTR* value) override;
  HRESULT KELMSHORE_COM_CALL put_value(ComText value) override;
#endif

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

  HRESULT KELMSHORE_COM_CALL QueryInterface(REFIID iid, void** object) override {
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
  ULONG KELMSHORE_COM_CALL AddRef() override {
    if (++this->references == 1) TreeOf(this)->Hold();
    return this->references;
  }
  ULONG KELMSHORE_COM_CALL Release() override {
    const ULONG left = --this->references;
    if (left == 0) TreeOf(this)->Drop();  // may free this node
    return left;
  }
};

using ElementNode = TreeNode<ElementMethods, ContainerCore>;
using TextNode = TreeNode<TextSurface<CharacterDataMethods<IXMLDOMText>, IXMLDOMText>, TextCore>;
using CommentNode = TreeNode<CharacterDataMethods<IXMLDOMComment>, TextCore>;
using CDataNode = TreeNode<TextSurface<CharacterDataMethods<IXMLDOMCDATASection>, IXMLDOMCDATASection>, TextCore>;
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
  node->up = UpOfUnattached(tree);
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
