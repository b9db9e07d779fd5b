// CInterfaceCallingWrapper<T>: holds one counted reference to a COM
// interface T, or none. Its members are compiled into the library for the
// 26 interfaces of interfaces.h.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/xml/interfaces.h>

template <class T>
class CInterfaceCallingWrapper {
 public:
  CInterfaceCallingWrapper();
  // Attach(pointer, addRef).
  CInterfaceCallingWrapper(T* pointer, int addRef);
  CInterfaceCallingWrapper(const CInterfaceCallingWrapper& other);
  virtual ~CInterfaceCallingWrapper();

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assigning the pointer already held changes nothing
  CInterfaceCallingWrapper& operator=(const CInterfaceCallingWrapper& other);
  // Attach(pointer, 1), then the held pointer: a wrapper that already holds
  // one keeps it and the given pointer is not counted.
  T* operator=(T* pointer);

  bool operator!();  // true when empty
  operator T*();
  T* operator->();  // null when empty
  T& operator*();   // throws COleException (E_FAIL) when empty
  T** operator&();  // the held pointer's address, for out-parameters; releases nothing

  // 0 and no change when a pointer is held; otherwise stores it, with
  // AddRef when addRef is non-zero, and returns 1.
  int Attach(T* pointer, int addRef);
  // With release non-zero, Release first; returns the pointer and empties.
  T* Detach(int release);
  // A new reference for the caller; the wrapper keeps its own.
  T* CopyTo();
  // The held pointer, not counted for the caller.
  T* GetP() const;
  T* P();

  // Creation through the COM factory, into the held pointer (expected empty).
  long CoCreateInstance(const GUID& classId, IUnknown* outer, unsigned long context);
  long CoCreateInstance(const char* progId, IUnknown* outer, unsigned long context);

 private:
  T* m_pInterface;
};

extern template class KELMSHORE_API CInterfaceCallingWrapper<IServerXMLHTTPRequest>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMAttribute>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMCDATASection>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMCharacterData>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMComment>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMDocument>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMDocument2>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMDocumentFragment>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMDocumentType>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMElement>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMEntity>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMEntityReference>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMImplementation>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMNamedNodeMap>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMNode>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMNodeList>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMNotation>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMParseError>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMProcessingInstruction>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMSchemaCollection>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMSchemaCollection2>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMSelection>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLDOMText>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXMLHTTPRequest>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXSLProcessor>;
extern template class KELMSHORE_API CInterfaceCallingWrapper<IXSLTemplate>;
