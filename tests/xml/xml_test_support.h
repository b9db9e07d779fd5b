// Helpers of the XML suites: documents, reference counts, a strict check.
#pragma once

#include <kelmshore/kelmshore.h>

#include <string>

namespace kelmshore::test {

// The HRESULT of the CComException the call throws (deleted here); S_OK
// when it throws none.
template <class Call>
HRESULT ThrownResult(Call call) {
  try {
    call();
  } catch (CComException* e) {
    const HRESULT hr = e->m_hr;
    e->Delete();
    return hr;
  }
  return S_OK;
}

// A new empty document through the factory.
CXMLDOMDocument2 NewDocument();

// The object's reference count, read from what AddRef and Release return.
ULONG RefCount(IUnknown* object);

// True when a second parser reads the file: libxml2, strict and offline,
// where it is installed (Linux); pugixml elsewhere, as it has no build for
// Windows here.
bool IsWellFormedFile(const std::string& path);

// The document saved to path and read back as bytes; the file is checked
// with IsWellFormedFile first (a failed check fails the test).
std::string SaveAndRead(CXMLDOMDocument2& document, const std::string& path);

}  // namespace kelmshore::test
