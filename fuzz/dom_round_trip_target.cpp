// The DOM on any bytes of a file: a document that loads saves, and the saved
// file loads again to the same document, which libxml2, strict, takes too.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/xml/com_exception.h>
#include <kelmshore/xml/dom_wrappers.h>
#include <kelmshore/xml/factories.h>

#include <libxml/parser.h>

#include <string>

namespace kelmshore::fuzz {
namespace {

CXMLDOMDocument2 NewDocument() {
  CXMLDOMDocument2 document = CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL);
  document.SetPreserveWhiteSpace(TRUE);
  return document;
}

// The saved markup, as UTF-8 (the text of the C locale the target runs in)
// whatever encoding the file is in: libxml2 reads some sets more narrowly
// than iconv does (Shift_JIS as JIS, not as code page 932).
bool IsWellFormed(const CString& utf8) {
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr document = xmlReadMemory(utf8, utf8.GetLength(), "saved.xml", "UTF-8", options);
  if (document == nullptr) return false;
  xmlFreeDoc(document);
  return true;
}

}  // namespace

int DomRoundTripInput(const std::uint8_t* data, std::size_t size) {
  const std::string input = ScratchFolder() + "/input.xml";
  const std::string saved = ScratchFolder() + "/saved.xml";
  StoreBytes(input, std::string(reinterpret_cast<const char*>(data), size));

  CXMLDOMDocument2 first = NewDocument();
  if (!first.Load(input.c_str())) return 0;
  const CString xml = first.GetXml();
  // A document is refused when its encoding cannot be read back.
  try {
    first.Save(saved.c_str());
  } catch (CComException* e) {
    e->Delete();
    return 0;
  }

  CXMLDOMDocument2 second = NewDocument();
  KELMSHORE_FUZZ_CHECK(second.Load(saved.c_str()));
  KELMSHORE_FUZZ_CHECK(second.GetXml() == xml);
  KELMSHORE_FUZZ_CHECK(IsWellFormed(xml));
  return 0;
}

}  // namespace kelmshore::fuzz
