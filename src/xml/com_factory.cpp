/*
 * Resolves a ProgID to a class id and creates the DOM document behind it. Both document classes
 * yield the same kind of object, so the free-threaded id selects no different behaviour here.
 */
#include "xml/com_factory.h"

#include "xml/com_text.h"
#include "xml/document.h"
#include "xml/xml_text.h"

namespace kelmshore::detail {

HRESULT CLSIDFromProgID(BSTR progId, CLSID* classId) {
  if (progId == nullptr || classId == nullptr) return E_INVALIDARG;
  struct Known {
    const char* progId;
    const CLSID& classId;
  };
  static const Known known[] = {
      {"Msxml2.DOMDocument.6.0", kDOMDocument60Id},
      {"Msxml2.FreeThreadedDOMDocument.6.0", kFreeThreadedDOMDocument60Id},
  };
  // The registry that resolves ProgIDs ignores their case.
  const Utf8Of name(progId);
  // An unknown name leaves *classId as the caller had it.
  for (const Known& entry : known) {
    if (EqualsAsciiNoCase(name.View(), entry.progId)) {
      *classId = entry.classId;
      return S_OK;
    }
  }
  return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  if (classId != kDOMDocument60Id && classId != kFreeThreadedDOMDocument60Id) return REGDB_E_CLASSNOTREG;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  IXMLDOMDocument2* document = NewDocument();
  const HRESULT hr = document->QueryInterface(iid, object);
  // The new document starts with one reference and a successful QueryInterface adds the caller's.
  // Dropping the first leaves the caller sole owner, or destroys the document if iid was refused.
  document->Release();
  return hr;
}

}  // namespace kelmshore::detail
