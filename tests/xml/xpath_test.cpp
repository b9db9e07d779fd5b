// XPath queries return our nodes and see the tree as it is now.
#include "xml_test_support.h"

#include "support/system_dom.h"

#include <gtest/gtest.h>

namespace {

using kelmshore::test::NewDocument;

class XPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = NewDocument();
    // ASSERT in SetUp keeps the test body from running on a document that did not load. The text
    // has no blanks between its tags, so the elements are the only children.
    ASSERT_TRUE(m_document.LoadXML(
        "<Models><Model id=\"1\"><Name>first</Name></Model><Model id=\"2\"><Name>second</Name></Model></Models>"));
  }
  CXMLDOMDocument2 m_document;
};

TEST_F(XPathTest, QueriesReturnOurNodes) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a query's nodes are other COM objects than the tree's own for the same nodes");
  struct Case {
    const char* query;
    long count;
    const char* firstText;
  };
  const Case cases[] = {
      {"/Models/Model/Name", 2, "first"},    {"//Model[@id='2']/Name", 1, "second"},
      {"//Model[Name='first']", 1, "first"}, {"//Model/@id", 2, "1"},
      {"/Models/Missing", 0, nullptr},
  };
  for (const Case& c : cases) {
    CXMLDOMNodeList found = m_document.SelectNodes(c.query);
    // The count is asserted before item 0 is read. A query that matches nothing gives an empty
    // list.
    ASSERT_EQ(found.GetLength(), c.count) << c.query;
    if (c.firstText != nullptr) {
      EXPECT_EQ(found.GetItem(0).GetText(), c.firstText) << c.query;
    }
  }
  CXMLDOMElement root = m_document.GetDocumentElement();
  // Positions in XPath start at 1, and the path is relative to root, so this is the second of its
  // two Model children.
  CXMLDOMNode second = root.SelectSingleNode("Model[2]");
  EXPECT_EQ(second.GetP(), root.GetLastChild().GetP());  // the same object, not a copy
  EXPECT_TRUE(!root.SelectSingleNode("Nothing"));
}

TEST_F(XPathTest, ANodeChangedAfterAQueryIsSeenByTheNext) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a query's nodes are other COM objects than the tree's own for the same nodes");
  CXMLDOMElement root = m_document.GetDocumentElement();
  EXPECT_EQ(root.SelectNodes("Model").GetLength(), 2);
  // The new element belongs to no parent until AppendChild, and only then can a query from root
  // reach it.
  CXMLDOMElement added = m_document.CreateElement("Model");
  added.SetAttribute("id", "3");
  root.AppendChild(added);
  EXPECT_EQ(root.SelectNodes("Model").GetLength(), 3);
  EXPECT_EQ(root.SelectSingleNode("Model[@id='3']").GetP(), static_cast<IXMLDOMNode*>(added.GetP()));
  added.SetAttribute("id", "4");
  // The attribute now reads 4, so a result remembered from the query above would be wrong.
  EXPECT_TRUE(!root.SelectSingleNode("Model[@id='3']"));
}

TEST_F(XPathTest, ABadQueryThrows) {
  // The predicate is opened but never closed, so the expression does not parse.
  EXPECT_EQ(kelmshore::test::ThrownResult([&] { m_document.SelectNodes("//["); }), E_FAIL);
}

}  // namespace
