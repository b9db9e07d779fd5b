// Small pieces every COM object of the engine uses.
#pragma once

#include <kelmshore/xml/interfaces.h>

#include "xml/com_text.h"
#include "xml/sdk_surface.h"

#include <string_view>
#include <type_traits>

namespace kelmshore::detail {

// Asks an engine object for its node core (no reference is taken): how the
// engine tells its own nodes from a caller's objects.
inline constexpr IID kNodeCoreId = {0x6B3C52E1, 0x0A47, 0x4F0E, {0x9C, 0x21, 0x5D, 0x88, 0x40, 0x1B, 0x7E, 0x33}};
// Asks an engine document for its current tree as it stands, without
// building what the tree defers (no reference is taken).
inline constexpr IID kDocumentTreeId = {0x6B3C52E2, 0x0A47, 0x4F0E, {0x9C, 0x21, 0x5D, 0x88, 0x40, 0x1B, 0x7E, 0x33}};
// Asks an engine document for where to put the reader (loaded_form.h) that
// its next load hands the text to: a TextReader** (no reference is taken).
inline constexpr IID kTextReaderId = {0x6B3C52E3, 0x0A47, 0x4F0E, {0x9C, 0x21, 0x5D, 0x88, 0x40, 0x1B, 0x7E, 0x33}};

// Each interface's published id and the one it derives from. The library's
// own declarations name them; for the SDK's they are listed here (its
// headers declare the ids but no library of the toolchain defines them all).
#if defined(_WIN32)
template <class I>
struct InterfaceTraits;
template <>
struct InterfaceTraits<IUnknown> {
  using Base = void;
  static constexpr IID id = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};
template <>
struct InterfaceTraits<IDispatch> {
  using Base = IUnknown;
  static constexpr IID id = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
};
template <>
struct InterfaceTraits<IXMLDOMNode> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMNodeList> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMSelection> {
  using Base = IXMLDOMNodeList;
  static constexpr IID id = {0xAA634FC7, 0x5888, 0x44A7, {0xA2, 0x57, 0x3A, 0x47, 0x15, 0x0D, 0x3A, 0x0E}};
};
template <>
struct InterfaceTraits<IXMLDOMNamedNodeMap> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMCharacterData> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF84, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMAttribute> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF85, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMElement> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMText> {
  using Base = IXMLDOMCharacterData;
  static constexpr IID id = {0x2933BF87, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMComment> {
  using Base = IXMLDOMCharacterData;
  static constexpr IID id = {0x2933BF88, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMCDATASection> {
  using Base = IXMLDOMText;
  static constexpr IID id = {0x2933BF8A, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMProcessingInstruction> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF89, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMDocumentType> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF8B, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMNotation> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF8C, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMEntity> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF8D, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMEntityReference> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF8E, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMDocumentFragment> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x3EFAA413, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};
};
template <>
struct InterfaceTraits<IXMLDOMImplementation> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF8F, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMParseError> {
  using Base = IDispatch;
  static constexpr IID id = {0x3EFAA426, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};
};
template <>
struct InterfaceTraits<IXMLDOMDocument> {
  using Base = IXMLDOMNode;
  static constexpr IID id = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMDocument2> {
  using Base = IXMLDOMDocument;
  static constexpr IID id = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXMLDOMSchemaCollection> {
  using Base = IDispatch;
  static constexpr IID id = {0x373984C8, 0xB845, 0x449B, {0x91, 0xE7, 0x45, 0xAC, 0x83, 0x03, 0x6A, 0xDE}};
};
template <>
struct InterfaceTraits<IXMLDOMSchemaCollection2> {
  using Base = IXMLDOMSchemaCollection;
  static constexpr IID id = {0x50EA08B0, 0xDD1B, 0x4664, {0x9A, 0x50, 0xC2, 0xF4, 0x0F, 0x4B, 0xD7, 0x9A}};
};
template <>
struct InterfaceTraits<IXMLHTTPRequest> {
  using Base = IDispatch;
  static constexpr IID id = {0xED8C108D, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};
};
template <>
struct InterfaceTraits<IServerXMLHTTPRequest> {
  using Base = IXMLHTTPRequest;
  static constexpr IID id = {0x2E9196BF, 0x13BA, 0x4DD4, {0x91, 0xCA, 0x6C, 0x57, 0x1F, 0x28, 0x14, 0x95}};
};
template <>
struct InterfaceTraits<IXSLProcessor> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF92, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};
template <>
struct InterfaceTraits<IXSLTemplate> {
  using Base = IDispatch;
  static constexpr IID id = {0x2933BF93, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
};

#else
template <class I>
struct InterfaceTraits {
  using Base = typename I::BaseInterface;
  static constexpr IID id = I::InterfaceId;
};
#endif

template <class I>
const IID& InterfaceIdOf() {
  return InterfaceTraits<I>::id;
}

// True when iid names I or one of the interfaces it derives from.
template <class I>
bool Implements(REFIID iid) {
  if (iid == InterfaceIdOf<I>()) return true;
  using Base = typename InterfaceTraits<I>::Base;
  if constexpr (std::is_void_v<Base>) {
    return false;
  } else {
    return Implements<Base>(iid);
  }
}

// A heap object implementing Interface (through Base, which derives from
// it), freed by its last Release.
template <class Interface, class Base = DispatchSurface<Interface>>
class CountedObject : public Base {
 public:
  HRESULT KELMSHORE_COM_CALL QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!Offers(iid)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG KELMSHORE_COM_CALL AddRef() override { return ++m_references; }
  ULONG KELMSHORE_COM_CALL Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }

 protected:
  CountedObject() = default;
  virtual ~CountedObject() = default;
  virtual bool Offers(REFIID iid) const { return Implements<Interface>(iid); }

 private:
  ULONG m_references = 1;
};

// Hands out one new reference (null stays null); S_FALSE for null.
template <class I>
HRESULT GiveObject(I* object, I** out) {
  if (out == nullptr) return E_POINTER;
  *out = object;
  if (object == nullptr) return S_FALSE;
  object->AddRef();
  return S_OK;
}

}  // namespace kelmshore::detail
