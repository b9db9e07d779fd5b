/*
 * Carries out the COM calls on DOM nodes by passing them to the functions that work on node cores.
 * A call gets its core from Core(), which for a tree node first builds a tree whose building was
 * deferred, so the methods go through it rather than cast. Text comes in through Utf8Of and leaves
 * through GiveString; nodes leave through GiveNode. Child lists, attribute maps and query results
 * are separate objects that keep a reference to the node they were asked of.
 */
#include "xml/node_objects.h"

#include "xml/node_list.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"
#include "xml/xpath.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

// Text, comments, CDATA sections and documents answer with the fixed names of the DOM; the other
// kinds, such as elements and attributes, answer with their own stored name.
std::string_view NodeNameOf(const NodeCore* node) {
  switch (node->type) {
    case NODE_TEXT: return "#text";
    case NODE_COMMENT: return "#comment";
    case NODE_CDATA_SECTION: return "#cdata-section";
    case NODE_DOCUMENT: return "#document";
    default: return NameOf(node);
  }
}

// Callers pass null for "no such node" and return the resulting HRESULT as their own.
HRESULT GiveNode(NodeCore* node, IXMLDOMNode** out) { return GiveObject(InterfaceOf(node), out); }

}  // namespace

// ---- NodeMethods

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_nodeName(BSTR* name) {
  return GiveString(NodeNameOf(Core()), name);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_nodeType(DOMNodeType* type) {
  if (type == nullptr) return E_POINTER;
  *type = Core()->type;
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_parentNode(IXMLDOMNode** parent) {
  NodeCore* core = Core();
  // An attribute is linked to its element inside the tree, but in the DOM it has no parent, so
  // that link is not shown.
  return GiveNode(core->type == NODE_ATTRIBUTE ? nullptr : ParentOf(core), parent);
}

// The list is made from the object, not from its core, so a deferred tree is built only when the
// list is first read. A node without children gets an empty list, not null.
template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_childNodes(IXMLDOMNodeList** children) {
  if (children == nullptr) return E_POINTER;
  *children = NewChildList(this);
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_firstChild(IXMLDOMNode** child) {
  return GiveNode(FirstChild(Core()), child);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_lastChild(IXMLDOMNode** child) {
  return GiveNode(LastChild(Core()), child);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_previousSibling(IXMLDOMNode** sibling) {
  return GiveNode(PreviousSibling(Core()), sibling);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_nextSibling(IXMLDOMNode** sibling) {
  NodeCore* core = Core();
  // Attributes of one element are chained through next as well; without this test an attribute
  // would give the element's following attribute as its sibling.
  return GiveNode(core->type == NODE_ATTRIBUTE ? nullptr : core->next, sibling);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::hasChildNodes(VARIANT_BOOL* has) {
  if (has == nullptr) return E_POINTER;
  *has = FirstChild(Core()) != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = nullptr;
  // Only elements have a map, and other nodes leave null with S_FALSE. An element without
  // attributes still gets a map, of length 0.
  if (Core()->type != NODE_ELEMENT) return S_FALSE;
  *attributes = NewAttributeMap(this);
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) {
  // The out pointer is optional. It is cleared first, so that a failure below leaves null in it.
  if (outNewChild != nullptr) *outNewChild = nullptr;
  NodeCore* child = CoreOf(newChild);
  if (child == nullptr) return E_INVALIDARG;
  const HRESULT hr = AppendChild(Core(), child);
  if (FAILED(hr)) return hr;
  // The child is attached by now, so the call reports success whatever comes of handing it out.
  if (outNewChild != nullptr) GiveNode(child, outNewChild);
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) {
  if (outOldChild != nullptr) *outOldChild = nullptr;
  NodeCore* core = CoreOf(child);
  const HRESULT hr = RemoveChild(Core(), core);
  if (FAILED(hr)) return hr;
  // A removed node is not freed here: its memory belongs to the tree's arena, so core can still be
  // handed out.
  if (outOldChild != nullptr) GiveNode(core, outOldChild);
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_text(BSTR* text) {
  std::string_view single;
  // Where a single view covers the whole text it is given out directly; TextOf is asked only
  // otherwise.
  if (SingleTextOf(Core(), single)) return GiveString(single, text);
  return GiveString(TextOf(Core()), text);
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::put_text(ComText text) {
  // The Utf8Of temporary lives until the end of this statement, so its view must not be kept
  // beyond the call.
  SetTextOf(Core(), Utf8Of(text).View());
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::get_xml(BSTR* xml) {
  std::string out;
  Serialize(Core(), out);
  return GiveString(out, xml);
}

// A query that matches nothing still succeeds, with a selection of length 0. The selection takes
// its own copy of the query for get_expr and holds the tree its nodes are in.
template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::selectNodes(ComText query, IXMLDOMNodeList** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  const Utf8Of utf8(query);
  std::vector<NodeCore*> nodes;
  const HRESULT hr = SelectNodes(Core(), utf8.c_str(), false, nodes);
  if (FAILED(hr)) return hr;
  *result = NewSelection(this, std::string(utf8.View()), std::move(nodes));
  return S_OK;
}

template <class I>
HRESULT KELMSHORE_COM_CALL NodeMethods<I>::selectSingleNode(ComText query, IXMLDOMNode** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  std::vector<NodeCore*> nodes;
  const HRESULT hr = SelectNodes(Core(), Utf8Of(query).c_str(), true, nodes);
  if (FAILED(hr)) return hr;
  // No match is not an error of the query: null goes to GiveNode, which settles the result.
  return GiveNode(nodes.empty() ? nullptr : nodes.front(), result);
}

// The template bodies are in this file alone, so each interface used with NodeMethods has to be
// instantiated here or its users will not link. IXMLDOMNode serves DocumentNode; IXMLDOMDocument2
// matches the extern declaration in the header.
template class NodeMethods<IXMLDOMNode>;
template class NodeMethods<IXMLDOMElement>;
template class NodeMethods<IXMLDOMText>;
template class NodeMethods<IXMLDOMComment>;
template class NodeMethods<IXMLDOMCDATASection>;
template class NodeMethods<IXMLDOMProcessingInstruction>;
template class NodeMethods<IXMLDOMAttribute>;
template class NodeMethods<IXMLDOMDocument2>;

// ---- Elements

HRESULT KELMSHORE_COM_CALL ElementMethods::get_tagName(BSTR* name) { return GiveString(NameOf(Core()), name); }

#if defined(_WIN32)
// The DOM's attribute values are VARIANTs there: a string, or null for none.
HRESULT KELMSHORE_COM_CALL ElementMethods::getAttribute(ComText name, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // VariantInit does not free what the VARIANT held, so the caller must pass one that owns
  // nothing.
  VariantInit(value);
  value->vt = VT_NULL;
  const NodeCore* attribute = FindAttribute(Core(), Utf8Of(name).View());
  // A missing attribute leaves VT_NULL with S_FALSE, while one with an empty value goes on to be
  // given as a string.
  if (attribute == nullptr) return S_FALSE;
  value->vt = VT_BSTR;
  return GiveString(ValueOf(attribute), &value->bstrVal);
}

HRESULT KELMSHORE_COM_CALL ElementMethods::setAttribute(ComText name, VARIANT value) {
  const Utf8Of utf8Name(name);
  if (!IsXmlName(utf8Name.View())) return E_INVALIDARG;
  // Nothing is coerced: a VT_I4 holding 5 is refused, not stored as "5". Both checks come before
  // SetAttribute, so a refused call changes nothing.
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  SetAttribute(Core(), utf8Name.View(), Utf8Of(value.bstrVal).View());
  return S_OK;
}
#else
HRESULT KELMSHORE_COM_CALL ElementMethods::getAttribute(ComText name, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  const NodeCore* attribute = FindAttribute(Core(), Utf8Of(name).View());
  // S_FALSE with a null string tells a missing attribute from one whose value is empty.
  if (attribute == nullptr) return S_FALSE;
  return GiveString(ValueOf(attribute), value);
}

HRESULT KELMSHORE_COM_CALL ElementMethods::setAttribute(ComText name, ComText value) {
  const Utf8Of utf8Name(name);
  if (!IsXmlName(utf8Name.View())) return E_INVALIDARG;
  SetAttribute(Core(), utf8Name.View(), Utf8Of(value).View());
  return S_OK;
}
#endif

// Succeeds whether or not the element had the attribute.
HRESULT KELMSHORE_COM_CALL ElementMethods::removeAttribute(ComText name) {
  RemoveAttribute(Core(), Utf8Of(name).View());
  return S_OK;
}

// ---- Character data

template <class I>
HRESULT KELMSHORE_COM_CALL CharacterDataMethods<I>::get_data(BSTR* data) {
  // The base class depends on I, so Core() is found only when written with this->.
  return GiveString(ValueOf(this->Core()), data);
}

template <class I>
HRESULT KELMSHORE_COM_CALL CharacterDataMethods<I>::put_data(ComText data) {
  SetTextOf(this->Core(), Utf8Of(data).View());
  return S_OK;
}

// The stored value is UTF-8, so its size in bytes is not the length to report: U+00E9 alone takes
// two bytes. ComTextLength does the counting instead.
template <class I>
HRESULT KELMSHORE_COM_CALL CharacterDataMethods<I>::get_length(long* length) {
  if (length == nullptr) return E_POINTER;
  *length = static_cast<long>(ComTextLength(ValueOf(this->Core())));
  return S_OK;
}

template class CharacterDataMethods<IXMLDOMText>;
template class CharacterDataMethods<IXMLDOMComment>;
template class CharacterDataMethods<IXMLDOMCDATASection>;

// ---- Instructions and attributes

HRESULT KELMSHORE_COM_CALL InstructionMethods::get_target(BSTR* target) { return GiveString(NameOf(Core()), target); }
// An instruction keeps its target as the core's name and its data as the core's value; only the
// data can be changed through these methods.
HRESULT KELMSHORE_COM_CALL InstructionMethods::get_data(BSTR* data) { return GiveString(ValueOf(Core()), data); }
HRESULT KELMSHORE_COM_CALL InstructionMethods::put_data(ComText data) {
  SetTextOf(Core(), Utf8Of(data).View());
  return S_OK;
}

HRESULT KELMSHORE_COM_CALL AttributeMethods::get_name(BSTR* name) { return GiveString(NameOf(Core()), name); }
#if defined(_WIN32)
HRESULT KELMSHORE_COM_CALL AttributeMethods::get_value(VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  VariantInit(value);
  // Unlike getAttribute there is no VT_NULL case, since the attribute is known to exist.
  value->vt = VT_BSTR;
  return GiveString(ValueOf(Core()), &value->bstrVal);
}
HRESULT KELMSHORE_COM_CALL AttributeMethods::put_value(VARIANT value) {
  // As in setAttribute, only a string is taken, and a refused value leaves the old one in place.
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  SetTextOf(Core(), Utf8Of(value.bstrVal).View());
  return S_OK;
}
#else
HRESULT KELMSHORE_COM_CALL AttributeMethods::get_value(BSTR* value) { return GiveString(ValueOf(Core()), value); }
HRESULT KELMSHORE_COM_CALL AttributeMethods::put_value(ComText value) {
  // This is the same route as put_text, so setting an attribute's value and setting its text have
  // one effect.
  SetTextOf(Core(), Utf8Of(value).View());
  return S_OK;
}
#endif

}  // namespace kelmshore::detail
