/*
 * Supplies the IUnknown and IDispatch plumbing for objects that implement COM interfaces.
 * QueryInterface asks GetInterface for the pointer and counts a reference on success, and Release
 * destroys the object when the last reference goes. The dispatch layer reports no type information
 * and answers name lookup and Invoke with E_NOTIMPL.
 */
#include <kelmshore/xml/implementation_wrapper.h>

// The count starts at one: the creator already owns a reference and gives it up with Release,
// without an AddRef first.
CInterfaceImplementationWrapper::CInterfaceImplementationWrapper() : m_nRefCount(1) {}

CInterfaceImplementationWrapper::CInterfaceImplementationWrapper(const CInterfaceImplementationWrapper& other)
    : m_nRefCount(other.m_nRefCount) {}

CInterfaceImplementationWrapper& CInterfaceImplementationWrapper::operator=(
    const CInterfaceImplementationWrapper& other) {
  m_nRefCount = other.m_nRefCount;
  return *this;
}

CInterfaceImplementationWrapper::~CInterfaceImplementationWrapper() = default;

ULONG CInterfaceImplementationWrapper::AddRef() {
  MethodPrologue();
  return static_cast<ULONG>(++m_nRefCount);
}

ULONG CInterfaceImplementationWrapper::Release() {
  MethodPrologue();
  // The new count is kept in a local because the member is gone after the delete: from 1, left is
  // 0, the object is destroyed and 0 is returned. Objects released to zero must therefore come
  // from new.
  const long left = --m_nRefCount;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CInterfaceImplementationWrapper::QueryInterface(REFIID iid, void** object) {
  MethodPrologue();
  if (object == nullptr) return E_POINTER;
  *object = GetInterface(iid);
  // The caller's pointer is already null here, and no reference has been added.
  if (*object == nullptr) return E_NOINTERFACE;
  // This reference belongs to the caller, who must release it.
  AddRef();
  return S_OK;
}

void CInterfaceImplementationWrapper::MethodPrologue() {}

CDispatchInterfaceImplementationWrapper::CDispatchInterfaceImplementationWrapper() : m_pTypeInfo(nullptr) {}

CDispatchInterfaceImplementationWrapper::CDispatchInterfaceImplementationWrapper(
    const CDispatchInterfaceImplementationWrapper& other)
    : CInterfaceImplementationWrapper(other), m_pTypeInfo(other.m_pTypeInfo) {}

// NOLINTNEXTLINE(bugprone-unhandled-self-assignment): it copies plain values, which self-assignment leaves as they are
CDispatchInterfaceImplementationWrapper& CDispatchInterfaceImplementationWrapper::operator=(
    const CDispatchInterfaceImplementationWrapper& other) {
  CInterfaceImplementationWrapper::operator=(other);
  m_pTypeInfo = other.m_pTypeInfo;
  return *this;
}

CDispatchInterfaceImplementationWrapper::~CDispatchInterfaceImplementationWrapper() = default;

HRESULT CDispatchInterfaceImplementationWrapper::GetTypeInfoCount(UINT* count) {
  MethodPrologue();
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CDispatchInterfaceImplementationWrapper::GetTypeInfo(UINT, ULONG, IUnknown** typeInfo) {
  MethodPrologue();
  // Clearing the output keeps a caller from using a stale pointer after the failure.
  if (typeInfo != nullptr) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT CDispatchInterfaceImplementationWrapper::GetIDsOfNames(REFIID, char**, UINT, ULONG, LONG*) {
  MethodPrologue();
  return E_NOTIMPL;
}

HRESULT CDispatchInterfaceImplementationWrapper::Invoke(LONG, REFIID, ULONG, WORD, void*, VARIANT*, void*, UINT*) {
  MethodPrologue();
  return E_NOTIMPL;
}
