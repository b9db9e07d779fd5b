/*
 * Holds one reference to a COM interface and gives it up on destruction. Pointers come in through
 * Attach, a copy, the exposed address or object creation, and each way differs in who adds the
 * reference. Creation by program name first resolves the name to a class id, then shares the path
 * of creation by id. The accessors lend the pointer without counting; CopyTo and Detach are the
 * ways to pass a reference on.
 */
#include <kelmshore/xml/calling_wrapper.h>

#include "platform/codepage.h"
#include "xml/bstr_holder.h"
#include "xml/class_factory_seam.h"
#include "xml/com_factory.h"
#include "xml/com_support.h"

#include <kelmshore/platform/exceptions.h>

#include <string>

template <class T>
CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper() : m_pInterface(nullptr) {}

template <class T>
CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper(T* pointer, int addRef) : m_pInterface(nullptr) {
  // Attach refuses a wrapper that holds something, so the member must be null before this call.
  Attach(pointer, addRef);
}

template <class T>
CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper(const CInterfaceCallingWrapper& other)
    : m_pInterface(other.m_pInterface) {
  if (m_pInterface != nullptr) m_pInterface->AddRef();
}

template <class T>
CInterfaceCallingWrapper<T>::~CInterfaceCallingWrapper() {
  if (m_pInterface != nullptr) m_pInterface->Release();
}

template <class T>
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assigning the pointer already held changes nothing
CInterfaceCallingWrapper<T>& CInterfaceCallingWrapper<T>::operator=(const CInterfaceCallingWrapper& other) {
  if (other.m_pInterface == m_pInterface) return *this;
  T* old = m_pInterface;
  // The new object is referenced before the old one is released, since the old one may hold the
  // last other reference to it. The member is switched in between, so it does not point at a
  // released object while Release runs.
  if (other.m_pInterface != nullptr) other.m_pInterface->AddRef();
  m_pInterface = other.m_pInterface;
  if (old != nullptr) old->Release();
  return *this;
}

template <class T>
T* CInterfaceCallingWrapper<T>::operator=(T* pointer) {
  // Goes through Attach, so a wrapper that already holds a pointer keeps it, and the result is the
  // pointer held, not necessarily the one given.
  Attach(pointer, 1);
  return m_pInterface;
}

template <class T>
bool CInterfaceCallingWrapper<T>::operator!() {
  return m_pInterface == nullptr;
}

template <class T>
CInterfaceCallingWrapper<T>::operator T*() {
  return m_pInterface;
}

template <class T>
T* CInterfaceCallingWrapper<T>::operator->() {
  return m_pInterface;
}

template <class T>
T& CInterfaceCallingWrapper<T>::operator*() {
  // Only dereferencing checks for null and throws; the arrow operator and the conversion hand out
  // a null pointer as it is.
  if (m_pInterface == nullptr) AfxThrowOleException(E_FAIL);
  return *m_pInterface;
}

template <class T>
T** CInterfaceCallingWrapper<T>::operator&() {
  // Meant for out-parameters: whatever is written here counts as a reference the wrapper owns.
  // Nothing held is released first, so the wrapper should be empty.
  return &m_pInterface;
}

template <class T>
int CInterfaceCallingWrapper<T>::Attach(T* pointer, int addRef) {
  // On refusal the count is untouched, and the caller still owns any reference it meant to hand
  // over. With addRef zero a successful call takes over the caller's reference instead of adding
  // one.
  if (m_pInterface != nullptr) return 0;
  m_pInterface = pointer;
  if (addRef != 0 && pointer != nullptr) pointer->AddRef();
  return 1;
}

template <class T>
T* CInterfaceCallingWrapper<T>::Detach(int release) {
  T* pointer = m_pInterface;
  // With release zero the wrapper's reference passes to the caller, who must release it. Otherwise
  // it is given up here, and the returned pointer is usable only while someone else keeps the
  // object alive.
  if (release != 0 && pointer != nullptr) pointer->Release();
  m_pInterface = nullptr;
  return pointer;
}

template <class T>
T* CInterfaceCallingWrapper<T>::CopyTo() {
  // The added reference belongs to the caller; the wrapper keeps its own.
  if (m_pInterface != nullptr) m_pInterface->AddRef();
  return m_pInterface;
}

template <class T>
T* CInterfaceCallingWrapper<T>::GetP() const {
  return m_pInterface;
}

template <class T>
T* CInterfaceCallingWrapper<T>::P() {
  return m_pInterface;
}

template <class T>
long CInterfaceCallingWrapper<T>::CoCreateInstance(const GUID& classId, IUnknown* outer, unsigned long context) {
  void* object = nullptr;
  const kelmshore::detail::ClassFactory create = kelmshore::detail::ScopedClassFactory::Active();
  // A factory active in the current scope takes the place of the default one. The id asked for is
  // that of T, which is what makes the cast from void* below valid.
  const HRESULT hr = (create != nullptr ? create : kelmshore::detail::CoCreateInstance)(
      classId, outer, static_cast<DWORD>(context), kelmshore::detail::InterfaceIdOf<T>(), &object);
  m_pInterface = static_cast<T*>(object);
  return hr;
}

template <class T>
long CInterfaceCallingWrapper<T>::CoCreateInstance(const char* progId, IUnknown* outer, unsigned long context) {
  const std::string utf8 = kelmshore::detail::ToUtf8(progId == nullptr ? "" : progId);
  // The holder frees the text on both ways out. A name that does not resolve returns before the
  // wrapper's pointer is touched.
  const kelmshore::detail::BstrHolder text(kelmshore::detail::NewComText(utf8));
  CLSID classId{};
  const HRESULT hr = kelmshore::detail::CLSIDFromProgID(text.Get(), &classId);
  if (FAILED(hr)) return hr;
  return CoCreateInstance(classId, outer, context);
}

// The member definitions are visible only in this source file, so other code can link just the
// interfaces instantiated here; a further interface needs its own line.
template class CInterfaceCallingWrapper<IServerXMLHTTPRequest>;
template class CInterfaceCallingWrapper<IXMLDOMAttribute>;
template class CInterfaceCallingWrapper<IXMLDOMCDATASection>;
template class CInterfaceCallingWrapper<IXMLDOMCharacterData>;
template class CInterfaceCallingWrapper<IXMLDOMComment>;
template class CInterfaceCallingWrapper<IXMLDOMDocument>;
template class CInterfaceCallingWrapper<IXMLDOMDocument2>;
template class CInterfaceCallingWrapper<IXMLDOMDocumentFragment>;
template class CInterfaceCallingWrapper<IXMLDOMDocumentType>;
template class CInterfaceCallingWrapper<IXMLDOMElement>;
template class CInterfaceCallingWrapper<IXMLDOMEntity>;
template class CInterfaceCallingWrapper<IXMLDOMEntityReference>;
template class CInterfaceCallingWrapper<IXMLDOMImplementation>;
template class CInterfaceCallingWrapper<IXMLDOMNamedNodeMap>;
template class CInterfaceCallingWrapper<IXMLDOMNode>;
template class CInterfaceCallingWrapper<IXMLDOMNodeList>;
template class CInterfaceCallingWrapper<IXMLDOMNotation>;
template class CInterfaceCallingWrapper<IXMLDOMParseError>;
template class CInterfaceCallingWrapper<IXMLDOMProcessingInstruction>;
template class CInterfaceCallingWrapper<IXMLDOMSchemaCollection>;
template class CInterfaceCallingWrapper<IXMLDOMSchemaCollection2>;
template class CInterfaceCallingWrapper<IXMLDOMSelection>;
template class CInterfaceCallingWrapper<IXMLDOMText>;
template class CInterfaceCallingWrapper<IXMLHTTPRequest>;
template class CInterfaceCallingWrapper<IXSLProcessor>;
template class CInterfaceCallingWrapper<IXSLTemplate>;
