// Bases for implementing a COM interface in a caller's class. Copies copy
// the data words as they stand, with no reference counting.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/xml/com.h>

class KELMSHORE_API CInterfaceImplementationWrapper {
 public:
  CInterfaceImplementationWrapper();
  CInterfaceImplementationWrapper(const CInterfaceImplementationWrapper& other);
  CInterfaceImplementationWrapper& operator=(const CInterfaceImplementationWrapper& other);
  virtual ~CInterfaceImplementationWrapper();

  // The object's interface for iid, or null; QueryInterface counts it.
  virtual void* GetInterface(REFIID iid) = 0;
  virtual ULONG AddRef();
  virtual ULONG Release();  // deletes the object at 0
  virtual HRESULT QueryInterface(REFIID iid, void** object);

 protected:
  // Runs first in each method of a derived implementation; does nothing here.
  virtual void MethodPrologue();

  long m_nRefCount;
};

// Type information is not offered: the dispatch calls give E_NOTIMPL, and
// GetTypeInfoCount gives 0.
class KELMSHORE_API CDispatchInterfaceImplementationWrapper : public CInterfaceImplementationWrapper {
 public:
  CDispatchInterfaceImplementationWrapper();
  CDispatchInterfaceImplementationWrapper(const CDispatchInterfaceImplementationWrapper& other);
  CDispatchInterfaceImplementationWrapper& operator=(const CDispatchInterfaceImplementationWrapper& other);
  ~CDispatchInterfaceImplementationWrapper() override;

  virtual HRESULT GetTypeInfoCount(UINT* count);
  virtual HRESULT GetTypeInfo(UINT index, ULONG localeId, IUnknown** typeInfo);
  virtual HRESULT GetIDsOfNames(REFIID iid, char** names, UINT count, ULONG localeId, LONG* dispatchIds);
  virtual HRESULT Invoke(LONG dispatchId, REFIID iid, ULONG localeId, WORD flags, void* parameters, VARIANT* result,
                         void* exceptionInfo, UINT* argumentError);

 protected:
  IUnknown* m_pTypeInfo;
};
