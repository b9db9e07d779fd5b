// The DOM on any bytes of a file: a document that loads saves, and the saved
// file loads again to the same document.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/xml/com_exception.h>
#include <kelmshore/xml/dom_wrappers.h>
#include <kelmshore/xml/factories.h>

#include <string>

namespace kelmshore::fuzz {
namespace {

CXMLDOMDocument2 NewDocument() {
  CXMLDOMDocument2 document = CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL);
  document.SetPreserveWhiteSpace(TRUE);
  return document;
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
  return 0;
}

}  // namespace kelmshore::fuzz
