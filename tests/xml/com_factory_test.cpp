// Creation through the COM factory stand-in and the factory classes.
#include "xml_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(ComFactoryTest, KnowsTheDocumentProgIds) {
  for (const char* progId : {"Msxml2.DOMDocument.6.0", "Msxml2.FreeThreadedDOMDocument.6.0"}) {
    CXMLDOMDocument2 document;
    EXPECT_EQ(document.CoCreateInstance(progId, nullptr, CLSCTX_ALL), S_OK) << progId;
    ASSERT_FALSE(!document);
    EXPECT_EQ(kelmshore::test::RefCount(document), 1u);
    EXPECT_EQ(document.GetNodeType(), NODE_DOCUMENT);
  }
}

TEST(ComFactoryTest, KnowsTheDocumentClassIds) {
  for (const CLSID* classId : {&CDOMDocument60Class::GetClassId(), &CFreeThreadedDOMDocument60Class::GetClassId()}) {
    CXMLDOMDocument document;
    EXPECT_EQ(document.CoCreateInstance(*classId, nullptr, CLSCTX_ALL), S_OK);
    EXPECT_FALSE(!document);
  }
}

TEST(ComFactoryTest, FailuresLeaveTheWrapperEmpty) {
  CXMLDOMDocument2 unknownProgId;
  EXPECT_EQ(unknownProgId.CoCreateInstance("Msxml2.DOMDocument.3.0", nullptr, CLSCTX_ALL), CO_E_CLASSSTRING);
  EXPECT_TRUE(!unknownProgId);

  CXMLHTTPRequest notMade;
  EXPECT_EQ(notMade.CoCreateInstance(CXMLHTTP60Class::GetClassId(), nullptr, CLSCTX_ALL), REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(!notMade);

  // A document asked for an interface it does not have.
  CXMLDOMElement wrongInterface;
  EXPECT_EQ(wrongInterface.CoCreateInstance(CDOMDocument60Class::GetClassId(), nullptr, CLSCTX_ALL), E_NOINTERFACE);
  EXPECT_TRUE(!wrongInterface);
}

TEST(ComFactoryTest, FactoryClassesThrowOnFailure) {
  CXMLDOMDocument2 document = CFreeThreadedDOMDocument60Class::CreateXMLDOMDocument2();
  EXPECT_FALSE(!document);
  CDOMDocument60Class factory;
  CDOMDocument60Class other;
  EXPECT_EQ(&(factory = other), &factory);

  IXMLDOMDocument2* outer = document;
  EXPECT_EQ(kelmshore::test::ThrownResult([&] { CDOMDocument60Class::CreateXMLDOMDocument2(outer, CLSCTX_ALL); }),
            CLASS_E_NOAGGREGATION);
}

}  // namespace
