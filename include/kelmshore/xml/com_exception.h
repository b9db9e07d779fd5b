// The DOM layer's exception: thrown by pointer, deleted by the catcher.
//
//   try { document.Save("log.xml"); }
//   catch (CComException* e) { HRESULT hr = e->m_hr; e->Delete(); }
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/exceptions.h>
#include <kelmshore/platform/types.h>

class KELMSHORE_API CComException : public CException {
 public:
  explicit CComException(HRESULT hr = E_FAIL);
  ~CComException() override;
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

  HRESULT m_hr;  // the failed call's result
};

// Throws a new CComException carrying hr.
[[noreturn]] KELMSHORE_API void AfxThrowComException(HRESULT hr);
