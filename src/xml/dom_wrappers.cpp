/*
 * These are the bodies of the XML DOM wrapper classes: narrow strings and BOOLs go in, DOM
 * interface calls are made, and CStrings, BOOLs, numbers or further wrappers come out. Calls take
 * the interface pointer through Held, which refuses an empty wrapper, and pass the HRESULT to
 * Check, which turns a failure into a COM exception. Text goes in through ComIn or VariantHolder
 * and comes back through GetString or Out, while GetObject puts a returned interface into a
 * wrapper. The shared calls are templates over the interface type, instantiated here for a fixed
 * set of interfaces. A macro at the end defines the constructors, destructor and assignment of the
 * wrapper classes.
 */
#include <kelmshore/xml/dom_wrappers.h>

#include "xml/bstr_holder.h"
#include "xml/com_text.h"
#include "xml/narrow_text.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using kelmshore::detail::BstrHolder;

// Throws for failure codes only. S_FALSE is a success code and passes, so a call that found
// nothing returns normally and its caller sees whatever the out-parameter was left holding.
void Check(HRESULT hr) {
  if (FAILED(hr)) AfxThrowComException(hr);
}

// The held pointer; an empty wrapper is a failure of the call.
template <class T>
T* Held(CInterfaceCallingWrapper<T>& wrapper) {
  // The pointer is borrowed: no reference is added here, so the wrapper has to keep its own for as
  // long as the caller uses the result.
  T* pointer = wrapper.P();
  if (pointer == nullptr) AfxThrowComException(E_POINTER);
  return pointer;
}

// Narrow text on its way in: its UTF-8, as the interfaces take it (a BSTR
// of it on Windows).
class ComIn {
 public:
  // On Windows a null text stays a null BSTR instead of becoming an empty one, so the interface
  // can still tell the two apart.
  explicit ComIn(LPCTSTR text)
      : m_utf8(text)
#if defined(_WIN32)
        ,
        m_text(text == nullptr ? nullptr : kelmshore::detail::NewComText(m_utf8.View()))
#endif
  {
  }
  // On Windows the object owns a BSTR through its holder, and c_str() hands out a pointer into the
  // object, so it stays in one place and is not copied.
  ComIn(const ComIn&) = delete;
  ComIn& operator=(const ComIn&) = delete;
#if defined(_WIN32)
  // The result is valid only while this object lives. In a call such as put_text(In(text).c_str())
  // the temporary lasts to the end of the full expression, which covers the call; storing the
  // pointer in a variable would leave it dangling.
  kelmshore::detail::ComText c_str() const { return m_text.Get(); }
#else
  kelmshore::detail::ComText c_str() const { return m_utf8.c_str(); }
#endif

 private:
  // Must stay declared before m_text: members are initialised in declaration order, and the BSTR
  // is made from this UTF-8.
  kelmshore::detail::NarrowToUtf8 m_utf8;
#if defined(_WIN32)
  BstrHolder m_text;
#endif
};

// Returning a type that cannot be copied works because C++17 builds the result directly in the
// caller's variable or temporary.
ComIn In(LPCTSTR text) { return ComIn(text); }

// Text on its way out: UTF-8 to the active code page. Portable ASCII is the
// same in every code page, and checking it costs less than asking for one.
CString Out(BSTR text) {
  // A null BSTR gives an empty string, so callers of the string getters cannot tell an absent
  // value from an empty one.
  if (text == nullptr) return CString();
  return kelmshore::detail::ToNarrow(kelmshore::detail::ResultUtf8(text).View());
}
// The holder keeps its BSTR; the CString returned is separate text and may outlive it.
CString Out(const BstrHolder& text) { return Out(text.Get()); }

// A VARIANT owned for a scope.
class VariantHolder {
 public:
  // Starting as VT_EMPTY lets the destructor clear the value even when nothing was ever stored.
  // The other constructors delegate here first for the same start.
  VariantHolder() { VariantInit(&m_value); }
  // A string VARIANT of narrow text.
  explicit VariantHolder(LPCTSTR text) : VariantHolder() {
    // The type tag and the pointer belong together: VT_BSTR is what makes VariantClear free the
    // string in bstrVal.
    m_value.vt = VT_BSTR;
    m_value.bstrVal = kelmshore::detail::NewComText(kelmshore::detail::NarrowToUtf8(text).View());
  }
#if defined(_WIN32)
  // A string VARIANT of narrow text of a kind: a file name's bytes come
  // back on the document's side, whatever the code page makes of them.
  VariantHolder(LPCTSTR text, kelmshore::detail::NarrowKind kind) : VariantHolder() {
    // The conversion is told the kind as well, and the same kind then picks the matching function
    // to build the BSTR. Both halves have to agree for a file name to keep its bytes.
    const kelmshore::detail::NarrowToUtf8 utf8(text, kind);
    m_value.vt = VT_BSTR;
    m_value.bstrVal = kind == kelmshore::detail::NarrowKind::FileName ? kelmshore::detail::NewComFileName(utf8.View())
                                                                      : kelmshore::detail::NewComText(utf8.View());
  }
#endif
  // Frees whatever the VARIANT holds by its type tag, including a value that a DOM call wrote
  // through Out().
  ~VariantHolder() { VariantClear(&m_value); }
  // A copy would hold the same BSTR, and both destructors would free it.
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;

  const VARIANT& Get() const { return m_value; }
  // A call writes over the VARIANT without clearing it, so a string already in it would never be
  // freed.
  VARIANT* Out() { return &m_value; }  // for an out-parameter; the holder must be empty

 private:
  VARIANT m_value;
};

// A wrapper adopting the reference an out-parameter handed over.
template <class Wrapper, class I>
Wrapper Adopt(I* pointer) {
  // The 0 is the addRef argument: the out-parameter already carries a reference for the caller,
  // and adding another would keep the object alive for good.
  return Wrapper(pointer, 0);
}

template <class Wrapper, class I, class Call>
Wrapper GetObject(Call call) {
  I* pointer = nullptr;
  Check(call(&pointer));
  return Adopt<Wrapper>(pointer);
}

// Runs a call that returns a BSTR. The holder owns the text before Check can throw and until the
// narrow copy has been made, so it is released on both paths.
template <class Call>
CString GetString(Call call) {
  BstrHolder text;
  Check(call(text.Out()));
  return Out(text);
}

// What getAttribute hands out: a VARIANT in the SDK's DOM, a BSTR in ours.
#if defined(_WIN32)
using AttributeValue = VariantHolder;
#else
using AttributeValue = BstrHolder;
#endif

#if defined(_WIN32)
// A file name on its way in (see the non-Windows one).
VariantHolder NameIn(LPCTSTR name) { return VariantHolder(name, kelmshore::detail::NarrowKind::FileName); }
#else
// A file name on its way in: its bytes come back on the document's side,
// whatever the code page makes of them.
kelmshore::detail::NarrowToUtf8 NameIn(LPCTSTR name) {
  // Returns the converted name by value, so a caller that passes its c_str() on has to do so
  // within one expression or keep the result in a variable.
  return kelmshore::detail::NarrowToUtf8(name, kelmshore::detail::NarrowKind::FileName);
}

// The path a VARIANT names, as the document takes it: the BSTR's text.
const char* PathOf(const VARIANT& path) {
  // Only a plain VT_BSTR is taken. A by-reference string has the tag VT_BSTR | VT_BYREF, which is
  // not equal to VT_BSTR, and is refused with E_INVALIDARG, as is a null string. The pointer
  // returned still belongs to the VARIANT.
  if (path.vt != VT_BSTR || path.bstrVal == nullptr) AfxThrowComException(E_INVALIDARG);
  return path.bstrVal;
}
#endif

}  // namespace

// ---- Node calls

template <class T>
CString CXMLDOMNodeCalls<T>::GetNodeName() {
  // Held runs before the lambda is built, so an empty wrapper throws before any holder or
  // out-parameter exists. The other getters built on GetString and GetObject follow the same
  // pattern.
  T* node = Held(*this);
  return GetString([&](BSTR* out) { return node->get_nodeName(out); });
}

template <class T>
long CXMLDOMNodeCalls<T>::GetNodeType() {
  // Preset so that a call which succeeds without writing a type reports NODE_INVALID and not an
  // undefined value.
  DOMNodeType type = NODE_INVALID;
  Check(Held(*this)->get_nodeType(&type));
  return static_cast<long>(type);
}

template <class T>
CString CXMLDOMNodeCalls<T>::GetText() {
  T* node = Held(*this);
  return GetString([&](BSTR* out) { return node->get_text(out); });
}

template <class T>
void CXMLDOMNodeCalls<T>::SetText(LPCTSTR text) {
  Check(Held(*this)->put_text(In(text).c_str()));
}

template <class T>
CString CXMLDOMNodeCalls<T>::GetXml() {
  T* node = Held(*this);
  return GetString([&](BSTR* out) { return node->get_xml(out); });
}

template <class T>
BOOL CXMLDOMNodeCalls<T>::HasChildNodes() {
  VARIANT_BOOL has = VARIANT_FALSE;
  Check(Held(*this)->hasChildNodes(&has));
  // VARIANT_TRUE is -1 while TRUE is 1, so the flag is compared and mapped, not cast. A caller
  // testing for == TRUE would otherwise miss it.
  return has != VARIANT_FALSE ? TRUE : FALSE;
}

template <class T>
CXMLDOMNodeList CXMLDOMNodeCalls<T>::GetChildNodes() {
  T* node = Held(*this);
  return GetObject<CXMLDOMNodeList, IXMLDOMNodeList>([&](IXMLDOMNodeList** out) { return node->get_childNodes(out); });
}

template <class T>
CXMLDOMNamedNodeMap CXMLDOMNodeCalls<T>::GetAttributes() {
  T* node = Held(*this);
  // In the DOM only some kinds of node have attributes. For the others, such as text nodes, the
  // result is an empty wrapper, and calling GetLength on it throws.
  return GetObject<CXMLDOMNamedNodeMap, IXMLDOMNamedNodeMap>(
      [&](IXMLDOMNamedNodeMap** out) { return node->get_attributes(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::GetParentNode() {
  // A node with no parent gives an empty wrapper, not an exception. The first, last and sibling
  // getters below treat a missing neighbour the same way, so test the result before using it.
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->get_parentNode(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::GetFirstChild() {
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->get_firstChild(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::GetLastChild() {
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->get_lastChild(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::GetPreviousSibling() {
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->get_previousSibling(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::GetNextSibling() {
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->get_nextSibling(out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::AppendChild(IXMLDOMNode* child) {
  // The child is passed on as given, with no null check and no reference taken here; the caller
  // keeps its own reference. The node returned carries a separate one, owned by the new wrapper.
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->appendChild(child, out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::RemoveChild(IXMLDOMNode* child) {
  // The wrapper returned holds a reference to the removed node, so it can be kept and inserted
  // elsewhere after it has left its parent.
  T* node = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return node->removeChild(child, out); });
}

template <class T>
CXMLDOMNodeList CXMLDOMNodeCalls<T>::SelectNodes(LPCTSTR query) {
  T* node = Held(*this);
  // A named variable keeps the converted query alive until GetObject has run the lambda, which
  // captures it by reference.
  const ComIn utf8 = In(query);
  return GetObject<CXMLDOMNodeList, IXMLDOMNodeList>(
      [&](IXMLDOMNodeList** out) { return node->selectNodes(utf8.c_str(), out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeCalls<T>::SelectSingleNode(LPCTSTR query) {
  T* node = Held(*this);
  // A query that matches nothing is not a failure in the DOM: the wrapper returned is empty. A
  // query that cannot be parsed gives a failure code and throws.
  const ComIn utf8 = In(query);
  return GetObject<CXMLDOMNode, IXMLDOMNode>(
      [&](IXMLDOMNode** out) { return node->selectSingleNode(utf8.c_str(), out); });
}

// The member bodies are in this source file, so other files can link only against the interfaces
// instantiated here; a wrapper over a new interface needs its own line. The lines must also stay
// below the bodies, since an explicit instantiation covers only members already defined at that
// point. Every interface listed has to offer all the methods the bodies call.
template class CXMLDOMNodeCalls<IXMLDOMNode>;
template class CXMLDOMNodeCalls<IXMLDOMElement>;
template class CXMLDOMNodeCalls<IXMLDOMAttribute>;
template class CXMLDOMNodeCalls<IXMLDOMCharacterData>;
template class CXMLDOMNodeCalls<IXMLDOMText>;
template class CXMLDOMNodeCalls<IXMLDOMComment>;
template class CXMLDOMNodeCalls<IXMLDOMCDATASection>;
template class CXMLDOMNodeCalls<IXMLDOMProcessingInstruction>;
template class CXMLDOMNodeCalls<IXMLDOMDocumentType>;
template class CXMLDOMNodeCalls<IXMLDOMNotation>;
template class CXMLDOMNodeCalls<IXMLDOMEntity>;
template class CXMLDOMNodeCalls<IXMLDOMEntityReference>;
template class CXMLDOMNodeCalls<IXMLDOMDocumentFragment>;
template class CXMLDOMNodeCalls<IXMLDOMDocument>;
template class CXMLDOMNodeCalls<IXMLDOMDocument2>;

// ---- Character data calls

template <class T>
CString CXMLDOMCharacterDataCalls<T>::GetData() {
  // For the character data interfaces only. Processing instructions also have data, but their
  // wrapper is built on the plain node calls and defines its own GetData and SetData further down.
  T* node = Held(*this);
  return GetString([&](BSTR* out) { return node->get_data(out); });
}

template <class T>
void CXMLDOMCharacterDataCalls<T>::SetData(LPCTSTR data) {
  Check(Held(*this)->put_data(In(data).c_str()));
}

template <class T>
long CXMLDOMCharacterDataCalls<T>::GetLength() {
  // Counted by the interface in its own text units, so it need not equal the length of the CString
  // from GetData once the text holds characters beyond ASCII.
  long length = 0;
  Check(Held(*this)->get_length(&length));
  return length;
}

// The same rule as for the node calls: each interface used with these calls needs a line here,
// below the bodies.
template class CXMLDOMCharacterDataCalls<IXMLDOMCharacterData>;
template class CXMLDOMCharacterDataCalls<IXMLDOMText>;
template class CXMLDOMCharacterDataCalls<IXMLDOMComment>;
template class CXMLDOMCharacterDataCalls<IXMLDOMCDATASection>;

// ---- Document calls

template <class T>
CXMLDOMElement CXMLDOMDocumentCalls<T>::GetDocumentElement() {
  // A document without a root element, such as a new one, gives an empty wrapper.
  T* document = Held(*this);
  return GetObject<CXMLDOMElement, IXMLDOMElement>(
      [&](IXMLDOMElement** out) { return document->get_documentElement(out); });
}

template <class T>
CXMLDOMElement CXMLDOMDocumentCalls<T>::CreateElement(LPCTSTR name) {
  // Creating a node does not place it in the tree. The wrapper returned here, and by the other
  // Create calls, has to be passed to AppendChild or a similar call before the node shows up in
  // the document.
  T* document = Held(*this);
  const ComIn utf8 = In(name);
  return GetObject<CXMLDOMElement, IXMLDOMElement>(
      [&](IXMLDOMElement** out) { return document->createElement(utf8.c_str(), out); });
}

template <class T>
CXMLDOMText CXMLDOMDocumentCalls<T>::CreateTextNode(LPCTSTR text) {
  T* document = Held(*this);
  const ComIn utf8 = In(text);
  return GetObject<CXMLDOMText, IXMLDOMText>(
      [&](IXMLDOMText** out) { return document->createTextNode(utf8.c_str(), out); });
}

template <class T>
CXMLDOMComment CXMLDOMDocumentCalls<T>::CreateComment(LPCTSTR text) {
  T* document = Held(*this);
  const ComIn utf8 = In(text);
  return GetObject<CXMLDOMComment, IXMLDOMComment>(
      [&](IXMLDOMComment** out) { return document->createComment(utf8.c_str(), out); });
}

template <class T>
CXMLDOMCDATASection CXMLDOMDocumentCalls<T>::CreateCDATASection(LPCTSTR text) {
  T* document = Held(*this);
  const ComIn utf8 = In(text);
  return GetObject<CXMLDOMCDATASection, IXMLDOMCDATASection>(
      [&](IXMLDOMCDATASection** out) { return document->createCDATASection(utf8.c_str(), out); });
}

template <class T>
CXMLDOMProcessingInstruction CXMLDOMDocumentCalls<T>::CreateProcessingInstruction(LPCTSTR target, LPCTSTR data) {
  T* document = Held(*this);
  // Both texts need a holder of their own that lasts until the call inside GetObject is done.
  const ComIn target8 = In(target);
  const ComIn data8 = In(data);
  return GetObject<CXMLDOMProcessingInstruction, IXMLDOMProcessingInstruction>([&](IXMLDOMProcessingInstruction** out) {
    return document->createProcessingInstruction(target8.c_str(), data8.c_str(), out);
  });
}

#if defined(_WIN32)
// The DOM names the file by a VARIANT there.
template <class T>
BOOL CXMLDOMDocumentCalls<T>::Load(LPCTSTR path) {
  // The temporary VARIANT lives until the other overload returns, so the reference passed to it
  // stays valid for the whole load.
  return Load(NameIn(path).Get());
}

template <class T>
BOOL CXMLDOMDocumentCalls<T>::Load(const VARIANT& path) {
  // There are two ways to fail. A failure code throws, while a call that succeeds but leaves the
  // flag false returns FALSE, as for a document that is not well formed; GetParseError then tells
  // why. Callers have to check the result as well as catch exceptions.
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check(Held(*this)->load(path, &loaded));
  return loaded != VARIANT_FALSE ? TRUE : FALSE;
}
#else
template <class T>
BOOL CXMLDOMDocumentCalls<T>::Load(LPCTSTR path) {
  // Presetting the flag to false means that a load which never reports success counts as failed.
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check(Held(*this)->load(NameIn(path).c_str(), &loaded));
  return loaded != VARIANT_FALSE ? TRUE : FALSE;
}

template <class T>
BOOL CXMLDOMDocumentCalls<T>::Load(const VARIANT& path) {
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // Held is evaluated before PathOf, so an empty wrapper throws E_POINTER even if the VARIANT is
  // unusable too.
  Check(Held(*this)->load(PathOf(path), &loaded));
  return loaded != VARIANT_FALSE ? TRUE : FALSE;
}
#endif

template <class T>
BOOL CXMLDOMDocumentCalls<T>::LoadXML(LPCTSTR xml) {
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // Takes the XML text itself, not a path, and reports failure as Load does: an exception for a
  // failure code, FALSE when the text was not loaded.
  Check(Held(*this)->loadXML(In(xml).c_str(), &loaded));
  return loaded != VARIANT_FALSE ? TRUE : FALSE;
}

#if defined(_WIN32)
template <class T>
void CXMLDOMDocumentCalls<T>::Save(LPCTSTR path) {
  // Forwards to the VARIANT overload, which does the checking; the temporary name outlives that
  // call.
  Save(NameIn(path).Get());
}

template <class T>
void CXMLDOMDocumentCalls<T>::Save(const VARIANT& path) {
  Check(Held(*this)->save(path));
}
#else
template <class T>
void CXMLDOMDocumentCalls<T>::Save(LPCTSTR path) {
  // Unlike Load there is no flag to return, so an exception is the only sign of a failed save.
  Check(Held(*this)->save(NameIn(path).c_str()));
}

template <class T>
void CXMLDOMDocumentCalls<T>::Save(const VARIANT& path) {
  Check(Held(*this)->save(PathOf(path)));
}
#endif

template <class T>
CXMLDOMParseError CXMLDOMDocumentCalls<T>::GetParseError() {
  // The error comes as an object of its own, with code, reason and position read through
  // CXMLDOMParseError.
  T* document = Held(*this);
  return GetObject<CXMLDOMParseError, IXMLDOMParseError>(
      [&](IXMLDOMParseError** out) { return document->get_parseError(out); });
}

template <class T>
BOOL CXMLDOMDocumentCalls<T>::GetAsync() {
  VARIANT_BOOL flag = VARIANT_FALSE;
  Check(Held(*this)->get_async(&flag));
  return flag != VARIANT_FALSE ? TRUE : FALSE;
}

template <class T>
void CXMLDOMDocumentCalls<T>::SetAsync(BOOL async) {
  // Any non-zero BOOL counts as true. VARIANT_BOOL has 16 bits, so a plain cast would turn 0x10000
  // into 0, and 1 would not equal VARIANT_TRUE, which is -1.
  Check(Held(*this)->put_async(async ? VARIANT_TRUE : VARIANT_FALSE));
}

template <class T>
BOOL CXMLDOMDocumentCalls<T>::GetPreserveWhiteSpace() {
  VARIANT_BOOL flag = VARIANT_FALSE;
  Check(Held(*this)->get_preserveWhiteSpace(&flag));
  return flag != VARIANT_FALSE ? TRUE : FALSE;
}

template <class T>
void CXMLDOMDocumentCalls<T>::SetPreserveWhiteSpace(BOOL preserve) {
  // In the DOM this setting is applied while parsing, so it has to be set before Load or LoadXML
  // to affect the tree they build.
  Check(Held(*this)->put_preserveWhiteSpace(preserve ? VARIANT_TRUE : VARIANT_FALSE));
}

template class CXMLDOMDocumentCalls<IXMLDOMDocument>;
template class CXMLDOMDocumentCalls<IXMLDOMDocument2>;

// ---- Node list calls

template <class T>
long CXMLDOMNodeListCalls<T>::GetLength() {
  long length = 0;
  Check(Held(*this)->get_length(&length));
  return length;
}

template <class T>
CXMLDOMNode CXMLDOMNodeListCalls<T>::GetItem(long index) {
  // The index is zero-based and goes to the list unchecked. If the list answers with success but
  // no node, the wrapper is empty.
  T* list = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return list->get_item(index, out); });
}

template <class T>
CXMLDOMNode CXMLDOMNodeListCalls<T>::NextNode() {
  // The position is kept by the list object, not by this wrapper, so everyone stepping through the
  // same list moves it. An empty wrapper marks the end of a loop.
  T* list = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return list->nextNode(out); });
}

template <class T>
void CXMLDOMNodeListCalls<T>::Reset() {
  // Puts the list's own position back before the first node, so the next NextNode starts over.
  Check(Held(*this)->reset());
}

// A selection can be counted and stepped through like a plain list, so it shares these calls and
// adds only its own, such as GetExpr.
template class CXMLDOMNodeListCalls<IXMLDOMNodeList>;
template class CXMLDOMNodeListCalls<IXMLDOMSelection>;

// ---- The wrapper classes' own calls

CString CXMLDOMElement::GetTagName() {
  IXMLDOMElement* element = Held(*this);
  return GetString([&](BSTR* out) { return element->get_tagName(out); });
}

#if defined(_WIN32)
// The DOM's attribute values are VARIANTs there.
CString CXMLDOMElement::GetAttribute(LPCTSTR name) {
  VariantHolder value;
  Check(Held(*this)->getAttribute(In(name).c_str(), value.Out()));
  // A missing attribute leaves no string in the VARIANT and reads as empty, just like an attribute
  // written as a="". HasAttribute tells the two apart.
  return value.Get().vt == VT_BSTR ? Out(value.Get().bstrVal) : CString();
}

void CXMLDOMElement::SetAttribute(LPCTSTR name, LPCTSTR value) {
  const VariantHolder text(value);
  Check(Held(*this)->setAttribute(In(name).c_str(), text.Get()));
}
#else
CString CXMLDOMElement::GetAttribute(LPCTSTR name) {
  IXMLDOMElement* element = Held(*this);
  const ComIn utf8 = In(name);
  return GetString([&](BSTR* out) { return element->getAttribute(utf8.c_str(), out); });
}

void CXMLDOMElement::SetAttribute(LPCTSTR name, LPCTSTR value) {
  // Both converted texts are temporaries of this one expression and last until setAttribute
  // returns.
  Check(Held(*this)->setAttribute(In(name).c_str(), In(value).c_str()));
}
#endif

// Relies on the success code, not on the value: getAttribute answers S_OK for an attribute that
// exists and S_FALSE for one that does not. Both pass Check, so a="" gives TRUE and a missing a
// gives FALSE. The value is fetched only because the call needs somewhere to put it, and the
// holder frees it.
BOOL CXMLDOMElement::HasAttribute(LPCTSTR name) {
  AttributeValue value;
  const HRESULT hr = Held(*this)->getAttribute(In(name).c_str(), value.Out());
  Check(hr);
  return hr == S_OK ? TRUE : FALSE;
}

void CXMLDOMElement::RemoveAttribute(LPCTSTR name) { Check(Held(*this)->removeAttribute(In(name).c_str())); }

CString CXMLDOMAttribute::GetName() {
  IXMLDOMAttribute* attribute = Held(*this);
  return GetString([&](BSTR* out) { return attribute->get_name(out); });
}

#if defined(_WIN32)
CString CXMLDOMAttribute::GetValue() {
  VariantHolder value;
  Check(Held(*this)->get_value(value.Out()));
  // Only a string is converted; a value of another type reads as empty.
  return value.Get().vt == VT_BSTR ? Out(value.Get().bstrVal) : CString();
}

void CXMLDOMAttribute::SetValue(LPCTSTR value) {
  const VariantHolder text(value);
  Check(Held(*this)->put_value(text.Get()));
}
#else
CString CXMLDOMAttribute::GetValue() {
  IXMLDOMAttribute* attribute = Held(*this);
  return GetString([&](BSTR* out) { return attribute->get_value(out); });
}

void CXMLDOMAttribute::SetValue(LPCTSTR value) { Check(Held(*this)->put_value(In(value).c_str())); }
#endif

CString CXMLDOMProcessingInstruction::GetTarget() {
  IXMLDOMProcessingInstruction* instruction = Held(*this);
  return GetString([&](BSTR* out) { return instruction->get_target(out); });
}

CString CXMLDOMProcessingInstruction::GetData() {
  IXMLDOMProcessingInstruction* instruction = Held(*this);
  return GetString([&](BSTR* out) { return instruction->get_data(out); });
}

void CXMLDOMProcessingInstruction::SetData(LPCTSTR data) { Check(Held(*this)->put_data(In(data).c_str())); }

CString CXMLDOMSelection::GetExpr() {
  IXMLDOMSelection* selection = Held(*this);
  return GetString([&](BSTR* out) { return selection->get_expr(out); });
}

void CXMLDOMDocument2::SetProperty(LPCTSTR name, const VARIANT& value) {
  // The VARIANT is handed on unchanged, so this overload serves properties that are not strings,
  // such as flags.
  Check(Held(*this)->setProperty(In(name).c_str(), value));
}

void CXMLDOMDocument2::SetProperty(LPCTSTR name, LPCTSTR value) {
  IXMLDOMDocument2* document = Held(*this);
  const ComIn name8 = In(name);
  // setProperty takes a VARIANT on every platform, so the text is wrapped here without a Windows
  // branch.
  const VariantHolder text(value);
  Check(document->setProperty(name8.c_str(), text.Get()));
}

CString CXMLDOMDocument2::GetProperty(LPCTSTR name) {
  VARIANT value;
  VariantInit(&value);
  Check(Held(*this)->getProperty(In(name).c_str(), &value));
  // Only string properties can be read this way. One of another type, a flag for example, gives an
  // empty string and no exception.
  const BstrHolder text(value.vt == VT_BSTR ? value.bstrVal : nullptr);
  return Out(text);
}

long CXMLDOMNamedNodeMap::GetLength() {
  long length = 0;
  Check(Held(*this)->get_length(&length));
  return length;
}

CXMLDOMNode CXMLDOMNamedNodeMap::GetItem(long index) {
  IXMLDOMNamedNodeMap* map = Held(*this);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return map->get_item(index, out); });
}

CXMLDOMNode CXMLDOMNamedNodeMap::GetNamedItem(LPCTSTR name) {
  IXMLDOMNamedNodeMap* map = Held(*this);
  // Kept in a variable for the lambda. A name that is not in the map gives an empty wrapper.
  const ComIn utf8 = In(name);
  return GetObject<CXMLDOMNode, IXMLDOMNode>([&](IXMLDOMNode** out) { return map->getNamedItem(utf8.c_str(), out); });
}

long CXMLDOMParseError::GetErrorCode() {
  // Zero stands for no error, so it is also the preset in case the call writes nothing.
  long code = 0;
  Check(Held(*this)->get_errorCode(&code));
  return code;
}

CString CXMLDOMParseError::GetReason() {
  IXMLDOMParseError* error = Held(*this);
  return GetString([&](BSTR* out) { return error->get_reason(out); });
}

long CXMLDOMParseError::GetLine() {
  long line = 0;
  Check(Held(*this)->get_line(&line));
  return line;
}

long CXMLDOMParseError::GetLinepos() {
  long column = 0;
  Check(Held(*this)->get_linepos(&column));
  return column;
}

long CXMLDOMParseError::GetFilepos() {
  long offset = 0;
  Check(Held(*this)->get_filepos(&offset));
  return offset;
}

CString CXMLDOMParseError::GetSrcText() {
  IXMLDOMParseError* error = Held(*this);
  return GetString([&](BSTR* out) { return error->get_srcText(out); });
}

// ---- Special members, the same for every wrapper class

#define KELMSHORE_XML_WRAPPER_SPECIALS(Class, Interface, Base)                       \
  Class::Class() = default;                                                          \
  Class::Class(Interface* pointer, int addRef) : Base<Interface>(pointer, addRef) {} \
  Class::Class(const Class& other) = default;                                        \
  Class::~Class() = default;                                                         \
  Class& Class::operator=(const Class& other) {                                      \
    CInterfaceCallingWrapper<Interface>::operator=(other);                           \
    return *this;                                                                    \
  }

// Each line gives one class its constructors, destructor and assignment; a new wrapper class needs
// a line here, and an instantiation above if it uses the shared calls. The third argument is the
// template the class derives from: a set of calls, or CInterfaceCallingWrapper itself where there
// are no shared ones. An addRef of 0 adopts the caller's reference, as Adopt relies on. Assignment
// goes straight to CInterfaceCallingWrapper, which handles the held pointer, so a data member
// added to a class in between would not be copied by it.
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNode, IXMLDOMNode, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMElement, IXMLDOMElement, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMAttribute, IXMLDOMAttribute, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMCharacterData, IXMLDOMCharacterData, CXMLDOMCharacterDataCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMText, IXMLDOMText, CXMLDOMCharacterDataCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMComment, IXMLDOMComment, CXMLDOMCharacterDataCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMCDATASection, IXMLDOMCDATASection, CXMLDOMCharacterDataCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMProcessingInstruction, IXMLDOMProcessingInstruction, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocumentType, IXMLDOMDocumentType, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNotation, IXMLDOMNotation, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMEntity, IXMLDOMEntity, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMEntityReference, IXMLDOMEntityReference, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocumentFragment, IXMLDOMDocumentFragment, CXMLDOMNodeCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNodeList, IXMLDOMNodeList, CXMLDOMNodeListCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSelection, IXMLDOMSelection, CXMLDOMNodeListCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNamedNodeMap, IXMLDOMNamedNodeMap, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocument, IXMLDOMDocument, CXMLDOMDocumentCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocument2, IXMLDOMDocument2, CXMLDOMDocumentCalls)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMImplementation, IXMLDOMImplementation, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMParseError, IXMLDOMParseError, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSchemaCollection, IXMLDOMSchemaCollection, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSchemaCollection2, IXMLDOMSchemaCollection2, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXMLHTTPRequest, IXMLHTTPRequest, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CServerXMLHTTPRequest, IServerXMLHTTPRequest, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXSLProcessor, IXSLProcessor, CInterfaceCallingWrapper)
KELMSHORE_XML_WRAPPER_SPECIALS(CXSLTemplate, IXSLTemplate, CInterfaceCallingWrapper)
