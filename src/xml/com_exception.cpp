/*
 * Carries a failed HRESULT as an exception thrown by pointer, so the handler that catches it must
 * dispose of the object.
 */
#include <kelmshore/xml/com_exception.h>

#include <cstdio>

CComException::CComException(HRESULT hr) : m_hr(hr) {}

CComException::~CComException() = default;

BOOL CComException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext != nullptr) *helpContext = 0;
  if (error == nullptr || maxError == 0) return FALSE;
  // A message longer than the buffer is cut to maxError - 1 characters.
  std::snprintf(error, maxError, "The XML operation failed (0x%08X).", static_cast<unsigned>(m_hr));
  return TRUE;
}

void AfxThrowComException(HRESULT hr) { throw new CComException(hr); }
