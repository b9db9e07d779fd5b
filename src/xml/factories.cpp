/*
 * Creates MSXML 6 objects by class ID and hands them back in wrapper classes. A macro gives each
 * factory class its assignment operators and its GetClassId, and the creation methods pass that ID
 * to one shared template. The template turns a failed HRESULT into an exception, so callers get a
 * created document or a throw, with no error code to test.
 */
#include <kelmshore/xml/factories.h>

#include "xml/com_factory.h"

namespace {

// A document of the class, or CComException* with the factory's result.
template <class Wrapper>
Wrapper CreateDocument(const CLSID& classId, IUnknown* outer, unsigned long context) {
  Wrapper document;
  // The wrapper hands back an HRESULT in a long, as its callers expect.
  const HRESULT hr = static_cast<HRESULT>(document.CoCreateInstance(classId, outer, context));
  // FAILED tests the sign bit, so a success code other than S_OK, such as S_FALSE (1), still
  // returns the document. On a throw, unwinding destroys the local wrapper.
  if (FAILED(hr)) AfxThrowComException(hr);
  return document;
}

}  // namespace

// The factory classes hold nothing; their assignments have nothing to copy.
#define KELMSHORE_XML_FACTORY_CLASS(Class, ClassId)       \
  Class& Class::operator=(const Class&) { return *this; } \
  Class& Class::operator=(Class&&) { return *this; }      \
  const CLSID& Class::GetClassId() { return ClassId; }

// GetClassId returns a reference to the constant named here, not a copy, so that constant has to
// outlive its users.
KELMSHORE_XML_FACTORY_CLASS(CDOMDocument60Class, kelmshore::detail::kDOMDocument60Id)
KELMSHORE_XML_FACTORY_CLASS(CFreeThreadedDOMDocument60Class, kelmshore::detail::kFreeThreadedDOMDocument60Id)
KELMSHORE_XML_FACTORY_CLASS(CServerXMLHTTP60Class, kelmshore::detail::kServerXMLHTTP60Id)
KELMSHORE_XML_FACTORY_CLASS(CXMLHTTP60Class, kelmshore::detail::kXMLHTTP60Id)
KELMSHORE_XML_FACTORY_CLASS(CXMLSchemaCache60Class, kelmshore::detail::kXMLSchemaCache60Id)
KELMSHORE_XML_FACTORY_CLASS(CXSLTemplate60Class, kelmshore::detail::kXSLTemplate60Id)

CXMLDOMDocument CDOMDocument60Class::CreateXMLDOMDocument(IUnknown* outer, unsigned long context) {
  return CreateDocument<CXMLDOMDocument>(GetClassId(), outer, context);
}

CXMLDOMDocument2 CDOMDocument60Class::CreateXMLDOMDocument2(IUnknown* outer, unsigned long context) {
  return CreateDocument<CXMLDOMDocument2>(GetClassId(), outer, context);
}

CXMLDOMDocument CFreeThreadedDOMDocument60Class::CreateXMLDOMDocument(IUnknown* outer, unsigned long context) {
  return CreateDocument<CXMLDOMDocument>(GetClassId(), outer, context);
}

CXMLDOMDocument2 CFreeThreadedDOMDocument60Class::CreateXMLDOMDocument2(IUnknown* outer, unsigned long context) {
  return CreateDocument<CXMLDOMDocument2>(GetClassId(), outer, context);
}
