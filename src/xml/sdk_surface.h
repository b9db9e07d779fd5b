// What the SDK's DOM interfaces hold beyond the engine's own members: the
// IDispatch calls and the DOM calls the engine has no counterpart for,
// which give E_NOTIMPL. The library's own declarations (Linux) hold only
// the engine's members: there these layers are the interfaces themselves.
#pragma once

#include <kelmshore/xml/interfaces.h>

#include "xml/com_text.h"

namespace kelmshore::detail {

#if defined(_WIN32)

// The base layer for interfaces that derive from IDispatch. The engine's own members stay pure
// virtual, so a derived class that forgets one cannot be instantiated, and override makes the
// compiler check each signature here against I.
template <class I>
class DispatchSurface : public I {
 public:
  // Zero is a valid answer, meaning no type information, so this call succeeds while GetTypeInfo
  // fails.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    // Cleared before failing, so a caller that releases the pointer without testing the result has
    // nothing to release.
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  // With neither names nor Invoke, late-bound callers such as scripts have no way in; the
  // interfaces work through the vtable only.
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  // Protected and not virtual: a layer is destroyed as the base of a derived object, and outside
  // code cannot delete through a pointer to it.
  ~DispatchSurface() = default;
};

template <class I>
class NodeSurface : public DispatchSurface<I> {
 public:
  // These stubs leave their out parameters unwritten, so a caller has only the HRESULT to go by.
  HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT*) override { return E_NOTIMPL; }
  // By COM's rules an argument passed by value stays the caller's to clear, so returning at once
  // leaks nothing.
  HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode*, VARIANT, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_specified(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_definition(IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_nodeTypedValue(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_dataType(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_dataType(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE transformNode(IXMLDOMNode*, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_parsed(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // URI, prefix and base name are refused alike, so namespaces cannot be read through the node
  // interface.
  HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_prefix(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_baseName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

 protected:
  ~NodeSurface() = default;
};

// The members of character data the engine has no counterpart for.
template <class I>
class CharacterDataSurface : public I {
 public:
  // The calls that cut out or edit a part of the data end here; get_data, put_data and get_length
  // stay pure for the derived class.
  HRESULT STDMETHODCALLTYPE substringData(long, long, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE appendData(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE insertData(long, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE deleteData(long, long) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE replaceData(long, long, BSTR) override { return E_NOTIMPL; }

 protected:
  ~CharacterDataSurface() = default;
};

// A text node's (IXMLDOMText, IXMLDOMCDATASection); a comment has none.
template <class Base, class I>
class TextSurface : public Base {
 public:
  HRESULT STDMETHODCALLTYPE splitText(long, IXMLDOMText**) override { return E_NOTIMPL; }

 protected:
  ~TextSurface() = default;
};
// IXMLDOMComment has no splitText, so the override in the general template would not compile for
// it.
template <class Base>
class TextSurface<Base, IXMLDOMComment> : public Base {
 protected:
  ~TextSurface() = default;
};

template <class I>
class ElementSurface : public I {
 public:
  // Attributes as nodes are refused; access by name (getAttribute, setAttribute, removeAttribute)
  // stays pure for the derived class.
  HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR, IXMLDOMAttribute**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR, IXMLDOMNodeList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE normalize() override { return E_NOTIMPL; }

 protected:
  ~ElementSurface() = default;
};

// Overrides get_namespaces, putref_schemas and validate, which IXMLDOMDocument2 introduced, so
// plain IXMLDOMDocument is too small for I.
template <class I>
class DocumentSurface : public I {
 public:
  HRESULT STDMETHODCALLTYPE get_doctype(IXMLDOMDocumentType** type) override {
    if (type != nullptr) *type = nullptr;
    // S_FALSE passes SUCCEEDED, so a caller must test the pointer, not just the result.
    return S_FALSE;  // the engine refuses a DOCTYPE: no document has one
  }
  HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement*) override { return E_NOTIMPL; }
  // The factories for elements, text, comments, CDATA sections and instructions are not among
  // these stubs and stay pure for the derived class.
  HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE createAttribute(BSTR, IXMLDOMAttribute**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE createEntityReference(BSTR, IXMLDOMEntityReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR, IXMLDOMNodeList**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE createNode(VARIANT, BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE nodeFromID(BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_readyState(long* state) override {
    // A null pointer is an error here, whereas get_doctype accepts one.
    if (state == nullptr) return E_POINTER;
    *state = 4;  // loads are synchronous: always complete
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_url(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE abort() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL*) override { return E_NOTIMPL; }
  // Fails for VARIANT_FALSE too, so a client that switches validation off and checks the result
  // sees an error.
  HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL) override { return E_NOTIMPL; }
  // No handler can be registered, so a client cannot wait for an event; get_readyState gives it
  // the complete state at the first poll.
  HRESULT STDMETHODCALLTYPE put_onreadystatechange(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ondataavailable(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ontransformnode(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_namespaces(IXMLDOMSchemaCollection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putref_schemas(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE validate(IXMLDOMParseError**) override { return E_NOTIMPL; }

 protected:
  ~DocumentSurface() = default;
};

// IXMLDOMSelection is a node list, not a node, so it builds on DispatchSurface. get_expr,
// get_item, get_length, nextNode and reset stay pure for the derived class.
template <class I>
class SelectionSurface : public DispatchSurface<I> {
 public:
  // Without an enumerator, For Each loops do not work on a selection; callers use nextNode or an
  // index.
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_expr(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_context(IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE putref_context(IXMLDOMNode*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE peekNode(IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE matches(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeNext(IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeAll() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE clone(IXMLDOMSelection**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE setProperty(BSTR, VARIANT) override { return E_NOTIMPL; }

 protected:
  ~SelectionSurface() = default;
};

// The map can be read but not changed through this interface: getNamedItem, get_item and
// get_length stay pure, while the calls that set or remove are refused.
template <class I>
class AttributeMapSurface : public DispatchSurface<I> {
 public:
  HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode*, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE getQualifiedItem(BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE removeQualifiedItem(BSTR, BSTR, IXMLDOMNode**) override { return E_NOTIMPL; }
  // The map offers no cursor, unlike a selection, so callers walk it by index up to get_length.
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get__newEnum(IUnknown**) override { return E_NOTIMPL; }

 protected:
  ~AttributeMapSurface() = default;
};

// Leaves the error code, reason, source text and the three position values pure, which are what
// ParseOutcome holds.
template <class I>
class ParseErrorSurface : public DispatchSurface<I> {
 public:
  HRESULT STDMETHODCALLTYPE get_url(BSTR*) override { return E_NOTIMPL; }

 protected:
  ~ParseErrorSurface() = default;
};

#else

// Each alias below is one of its own arguments, so a class written over the layers derives
// straight from the interface here and its source stays the same on both platforms.
template <class I>
using DispatchSurface = I;
template <class I>
using NodeSurface = I;
template <class I>
using CharacterDataSurface = I;
// Yields Base, not I, to match the class form, where the interface arrives through Base.
template <class Base, class I>
using TextSurface = Base;
// Stacked layers collapse: ElementSurface<NodeSurface<I>> is just I.
template <class I>
using ElementSurface = I;
template <class I>
using DocumentSurface = I;
template <class I>
using SelectionSurface = I;
template <class I>
using AttributeMapSurface = I;
template <class I>
using ParseErrorSurface = I;

#endif

}  // namespace kelmshore::detail
