// Small pieces every COM object of the engine uses.
#pragma once

#include <kelmshore/xml/com.h>

#include <string_view>
#include <type_traits>

namespace kelmshore::detail {

// Asks an engine object for its node core (no reference is taken): how the
// engine tells its own nodes from a caller's objects.
inline constexpr IID kNodeCoreId = {0x6B3C52E1, 0x0A47, 0x4F0E, {0x9C, 0x21, 0x5D, 0x88, 0x40, 0x1B, 0x7E, 0x33}};
// Asks an engine document for its current tree as it stands, without
// building what the tree defers (no reference is taken).
inline constexpr IID kDocumentTreeId = {0x6B3C52E2, 0x0A47, 0x4F0E, {0x9C, 0x21, 0x5D, 0x88, 0x40, 0x1B, 0x7E, 0x33}};

// True when iid names I or one of the interfaces it derives from.
template <class I>
bool Implements(REFIID iid) {
  if (iid == I::InterfaceId) return true;
  if constexpr (std::is_void_v<typename I::BaseInterface>) {
    return false;
  } else {
    return Implements<typename I::BaseInterface>(iid);
  }
}

// A heap object implementing Interface (through Base, which derives from
// it), freed by its last Release.
template <class Interface, class Base = Interface>
class CountedObject : public Base {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!Offers(iid)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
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

// A BSTR copy of text for an out-parameter.
HRESULT GiveString(std::string_view text, BSTR* out);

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
