/*
 * Creates documents through one factory class and saves them through the well-formed check; a
 * failed check prints the file's bytes, which are still returned.
 */
#include "xml_test_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace kelmshore::test {

CXMLDOMDocument2 NewDocument() { return CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL); }

ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

std::string SaveAndRead(CXMLDOMDocument2& document, const std::string& path) {
  document.Save(path.c_str());
  EXPECT_TRUE(IsWellFormedFile(path)) << ReadFileBytes(path);
  return ReadFileBytes(path);
}

}  // namespace kelmshore::test
