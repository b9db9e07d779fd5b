#include "xml_test_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

namespace kelmshore::test {

CXMLDOMDocument2 NewDocument() { return CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL); }

ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

bool IsWellFormedFile(const std::string& path) {
  xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return false;
  xmlFreeDoc(document);
  return true;
}

std::string SaveAndRead(CXMLDOMDocument2& document, const std::string& path) {
  document.Save(path.c_str());
  EXPECT_TRUE(IsWellFormedFile(path)) << ReadFileBytes(path);
  return ReadFileBytes(path);
}

}  // namespace kelmshore::test
