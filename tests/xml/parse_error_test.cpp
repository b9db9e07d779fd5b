// The parse error a failed load leaves: what went wrong, and where, as
// callers of the DOM read it (errorCode, reason, line, linepos, filepos,
// srcText).
#include "xml_test_support.h"

#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

// Narrow text crosses in the active code page; the documents here are UTF-8.
std::string Narrow(const std::string& utf8) { return kelmshore::detail::FromUtf8(utf8); }

struct Case {
  const char* what;
  std::string xml;
  long line;
  long linepos;  // in characters
  long filepos;  // in bytes
  std::string srcText;
  const char* reason;
};

TEST(ParseErrorTest, AFailedLoadSaysWhereTheFaultIs) {
  const std::vector<Case> cases = {
      {"a second root", "<?xml version='1.0'?>\n<r>\n</r>\n<x/>\n", 4, 1, 31, "<x/>",
       "only one top level element is allowed"},
      // Where the parser finds the fault: in the name that does not match.
      {"a column counts characters", "<r>\n  \xc3\xa9\xc3\xa9<a></b>\n</r>", 2, 10, 15, "  \xc3\xa9\xc3\xa9<a></b>",
       "an end tag does not match its start tag"},
      {"CR LF lines", "<r>\r\n<a b='1' b='2'/>\r\n</r>", 2, 11, 15, "<a b='1' b='2'/>", nullptr},
      {"no root", "", 1, 1, 0, "", "the document has no root element"},
      {"a DOCTYPE", "<!DOCTYPE r [<!ENTITY e 'x'>]>\n<r/>", 1, 1, 0, "<!DOCTYPE r [<!ENTITY e 'x'>]>",
       "a document type definition is not allowed"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool fromFile : {false, true}) {
      CXMLDOMDocument2 document = NewDocument();
      if (fromFile) {
        WriteFileBytes(dir.File("bad.xml"), c.xml);
        EXPECT_FALSE(document.Load(dir.File("bad.xml").c_str()));
      } else {
        EXPECT_FALSE(document.LoadXML(Narrow(c.xml).c_str()));
      }
      CXMLDOMParseError error = document.GetParseError();
      EXPECT_NE(error.GetErrorCode(), 0);
      EXPECT_EQ(error.GetLine(), c.line);
      EXPECT_EQ(error.GetLinepos(), c.linepos);
      EXPECT_EQ(error.GetFilepos(), c.filepos);
      EXPECT_EQ(std::string(error.GetSrcText()), Narrow(c.srcText));
      if (c.reason != nullptr) {
        EXPECT_EQ(std::string(error.GetReason()), c.reason);
      }
    }
  }
}

TEST(ParseErrorTest, AGoodLoadOrAnUnplacedFailureHasNoPosition) {
  CXMLDOMDocument2 document = NewDocument();
  ASSERT_TRUE(document.LoadXML("<r/>"));
  CXMLDOMParseError good = document.GetParseError();
  EXPECT_EQ(good.GetErrorCode(), 0);
  EXPECT_EQ(good.GetLine(), 0);
  EXPECT_EQ(good.GetLinepos(), 0);
  EXPECT_EQ(good.GetFilepos(), 0);
  EXPECT_EQ(std::string(good.GetSrcText()), "");

  TempDir dir;
  WriteFileBytes(dir.File("odd.xml"), "<?xml version='1.0' encoding='x-nobody'?><r/>");
  EXPECT_FALSE(document.Load(dir.File("odd.xml").c_str()));
  EXPECT_NE(document.GetParseError().GetErrorCode(), 0);
  EXPECT_EQ(document.GetParseError().GetLine(), 0);
}

// A one-line document of any size gives a bounded line of text, cut
// between characters.
TEST(ParseErrorTest, TheTextOfALongLineIsCut) {
  std::string xml = "<r>";
  for (int i = 0; i < 2000; ++i) xml += "\xc3\xa9";
  xml += "</x>";
  CXMLDOMDocument2 document = NewDocument();
  EXPECT_FALSE(document.LoadXML(Narrow(xml).c_str()));
  const std::string text(document.GetParseError().GetSrcText());
  EXPECT_EQ(text, Narrow(xml.substr(0, 1023)));            // 3 + 510 whole characters
  EXPECT_EQ(document.GetParseError().GetLinepos(), 2006);  // the name of the end tag
}

}  // namespace
