// Creation through the COM factory stand-in and the factory classes.
#include "xml_test_support.h"

#include <gtest/gtest.h>

namespace {

// Asks empty wrappers to create an object by ProgID or class ID, then checks the result code and
// whether the wrapper holds something. Each stage fails with its own code: an unknown ProgID, a
// class that is not registered, and an interface that the object lacks. CoCreateInstance returns
// these codes, while the factory classes' create functions throw them.
TEST(ComFactoryTest, KnowsTheDocumentProgIds) {
  for (const char* progId : {"Msxml2.DOMDocument.6.0", "Msxml2.FreeThreadedDOMDocument.6.0"}) {
    CXMLDOMDocument2 document;
    EXPECT_EQ(document.CoCreateInstance(progId, nullptr, CLSCTX_ALL), S_OK) << progId;
    // Stops here when the wrapper is empty, since the calls below would throw on it.
    ASSERT_FALSE(!document);
    // The wrapper owns the one reference from creation; a higher count would be a leak.
    EXPECT_EQ(kelmshore::test::RefCount(document), 1u);
    EXPECT_EQ(document.GetNodeType(), NODE_DOCUMENT);
  }
}

// As the registry resolves them: a ProgID's case does not count; a
// lookalike still gives the class-string error.
TEST(ComFactoryTest, ProgIdsIgnoreCase) {
  const struct {
    const char* progId;
    HRESULT result;
  } cases[] = {
      {"MSXML2.DOMDocument.6.0", S_OK},
      {"msxml2.domdocument.6.0", S_OK},
      {"MSXML2.FREETHREADEDDOMDOCUMENT.6.0", S_OK},
      {"Msxml2.freeThreadedDomDocument.6.0", S_OK},
  };
  for (const auto& c : cases) {
    CXMLDOMDocument2 document;
    EXPECT_EQ(document.CoCreateInstance(c.progId, nullptr, CLSCTX_ALL), c.result) << c.progId;
    EXPECT_FALSE(!document) << c.progId;
  }
  // These differ in the last digit, by a trailing space and by a missing version, so folding case
  // must not loosen the rest of the comparison.
  for (const char* unknown : {"MSXML2.DOMDocument.6.1", "MSXML2.DOMDocument.6.0 ", "MSXML2.DOMDocument"}) {
    CXMLDOMDocument2 document;
    EXPECT_EQ(document.CoCreateInstance(unknown, nullptr, CLSCTX_ALL), CO_E_CLASSSTRING) << unknown;
    EXPECT_TRUE(!document) << unknown;
  }
}

TEST(ComFactoryTest, KnowsTheDocumentClassIds) {
  for (const CLSID* classId : {&CDOMDocument60Class::GetClassId(), &CFreeThreadedDOMDocument60Class::GetClassId()}) {
    // The same classes must also serve the older document interface, which this wrapper asks for.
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
  // A well-formed class ID skips the ProgID lookup, so the failure is an unregistered class and
  // not a bad class string.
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
  // Assignment must return the left factory itself, not a copy.
  EXPECT_EQ(&(factory = other), &factory);

  // A non-null outer object asks for aggregation, which the class refuses. The same function
  // called without one succeeds above.
  IXMLDOMDocument2* outer = document;
  EXPECT_EQ(kelmshore::test::ThrownResult([&] { CDOMDocument60Class::CreateXMLDOMDocument2(outer, CLSCTX_ALL); }),
            CLASS_E_NOAGGREGATION);
}

}  // namespace
