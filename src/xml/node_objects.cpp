#include "xml/node_objects.h"

#include "xml/node_list.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"
#include "xml/xpath.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

std::string_view NodeNameOf(const NodeCore* node) {
  switch (node->type) {
    case NODE_TEXT: return "#text";
    case NODE_COMMENT: return "#comment";
    case NODE_CDATA_SECTION: return "#cdata-section";
    case NODE_DOCUMENT: return "#document";
    default: return NameOf(node);
  }
}

HRESULT GiveNode(NodeCore* node, IXMLDOMNode** out) { return GiveObject(InterfaceOf(node), out); }

std::string_view View(const char* text) { return text == nullptr ? std::string_view() : std::string_view(text); }

}  // namespace

HRESULT GiveString(std::string_view text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return S_OK;
}

// ---- NodeMethods

template <class I>
HRESULT NodeMethods<I>::get_nodeName(BSTR* name) {
  return GiveString(NodeNameOf(Core()), name);
}

template <class I>
HRESULT NodeMethods<I>::get_nodeType(DOMNodeType* type) {
  if (type == nullptr) return E_POINTER;
  *type = Core()->type;
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::get_parentNode(IXMLDOMNode** parent) {
  NodeCore* core = Core();
  return GiveNode(core->type == NODE_ATTRIBUTE ? nullptr : ParentOf(core), parent);
}

template <class I>
HRESULT NodeMethods<I>::get_childNodes(IXMLDOMNodeList** children) {
  if (children == nullptr) return E_POINTER;
  *children = NewChildList(this);
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::get_firstChild(IXMLDOMNode** child) {
  return GiveNode(FirstChild(Core()), child);
}

template <class I>
HRESULT NodeMethods<I>::get_lastChild(IXMLDOMNode** child) {
  return GiveNode(LastChild(Core()), child);
}

template <class I>
HRESULT NodeMethods<I>::get_previousSibling(IXMLDOMNode** sibling) {
  return GiveNode(PreviousSibling(Core()), sibling);
}

template <class I>
HRESULT NodeMethods<I>::get_nextSibling(IXMLDOMNode** sibling) {
  NodeCore* core = Core();
  return GiveNode(core->type == NODE_ATTRIBUTE ? nullptr : core->next, sibling);
}

template <class I>
HRESULT NodeMethods<I>::hasChildNodes(VARIANT_BOOL* has) {
  if (has == nullptr) return E_POINTER;
  *has = FirstChild(Core()) != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
  if (attributes == nullptr) return E_POINTER;
  *attributes = nullptr;
  if (Core()->type != NODE_ELEMENT) return S_FALSE;
  *attributes = NewAttributeMap(this);
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) {
  if (outNewChild != nullptr) *outNewChild = nullptr;
  NodeCore* child = CoreOf(newChild);
  if (child == nullptr) return E_INVALIDARG;
  const HRESULT hr = AppendChild(Core(), child);
  if (FAILED(hr)) return hr;
  if (outNewChild != nullptr) GiveNode(child, outNewChild);
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) {
  if (outOldChild != nullptr) *outOldChild = nullptr;
  NodeCore* core = CoreOf(child);
  const HRESULT hr = RemoveChild(Core(), core);
  if (FAILED(hr)) return hr;
  if (outOldChild != nullptr) GiveNode(core, outOldChild);
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::get_text(BSTR* text) {
  std::string_view single;
  if (SingleTextOf(Core(), single)) return GiveString(single, text);
  return GiveString(TextOf(Core()), text);
}

template <class I>
HRESULT NodeMethods<I>::put_text(const char* text) {
  SetTextOf(Core(), View(text));
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::get_xml(BSTR* xml) {
  std::string out;
  Serialize(Core(), out);
  return GiveString(out, xml);
}

template <class I>
HRESULT NodeMethods<I>::selectNodes(const char* query, IXMLDOMNodeList** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  std::vector<NodeCore*> nodes;
  const HRESULT hr = SelectNodes(Core(), query, false, nodes);
  if (FAILED(hr)) return hr;
  *result = NewSelection(this, query, std::move(nodes));
  return S_OK;
}

template <class I>
HRESULT NodeMethods<I>::selectSingleNode(const char* query, IXMLDOMNode** result) {
  if (result == nullptr) return E_POINTER;
  *result = nullptr;
  std::vector<NodeCore*> nodes;
  const HRESULT hr = SelectNodes(Core(), query, true, nodes);
  if (FAILED(hr)) return hr;
  return GiveNode(nodes.empty() ? nullptr : nodes.front(), result);
}

template class NodeMethods<IXMLDOMNode>;
template class NodeMethods<IXMLDOMElement>;
template class NodeMethods<IXMLDOMText>;
template class NodeMethods<IXMLDOMComment>;
template class NodeMethods<IXMLDOMCDATASection>;
template class NodeMethods<IXMLDOMProcessingInstruction>;
template class NodeMethods<IXMLDOMAttribute>;
template class NodeMethods<IXMLDOMDocument2>;

// ---- Elements

HRESULT ElementMethods::get_tagName(BSTR* name) { return GiveString(NameOf(Core()), name); }

HRESULT ElementMethods::getAttribute(const char* name, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  const NodeCore* attribute = FindAttribute(Core(), View(name));
  if (attribute == nullptr) return S_FALSE;
  return GiveString(ValueOf(attribute), value);
}

HRESULT ElementMethods::setAttribute(const char* name, const char* value) {
  if (!IsXmlName(View(name))) return E_INVALIDARG;
  SetAttribute(Core(), View(name), View(value));
  return S_OK;
}

HRESULT ElementMethods::removeAttribute(const char* name) {
  RemoveAttribute(Core(), View(name));
  return S_OK;
}

// ---- Character data

template <class I>
HRESULT CharacterDataMethods<I>::get_data(BSTR* data) {
  return GiveString(ValueOf(this->Core()), data);
}

template <class I>
HRESULT CharacterDataMethods<I>::put_data(const char* data) {
  SetTextOf(this->Core(), View(data));
  return S_OK;
}

template <class I>
HRESULT CharacterDataMethods<I>::get_length(long* length) {
  if (length == nullptr) return E_POINTER;
  *length = static_cast<long>(ValueOf(this->Core()).size());
  return S_OK;
}

template class CharacterDataMethods<IXMLDOMText>;
template class CharacterDataMethods<IXMLDOMComment>;
template class CharacterDataMethods<IXMLDOMCDATASection>;

// ---- Instructions and attributes

HRESULT InstructionMethods::get_target(BSTR* target) { return GiveString(NameOf(Core()), target); }
HRESULT InstructionMethods::get_data(BSTR* data) { return GiveString(ValueOf(Core()), data); }
HRESULT InstructionMethods::put_data(const char* data) {
  SetTextOf(Core(), View(data));
  return S_OK;
}

HRESULT AttributeMethods::get_name(BSTR* name) { return GiveString(NameOf(Core()), name); }
HRESULT AttributeMethods::get_value(BSTR* value) { return GiveString(ValueOf(Core()), value); }
HRESULT AttributeMethods::put_value(const char* value) {
  SetTextOf(Core(), View(value));
  return S_OK;
}

}  // namespace kelmshore::detail
