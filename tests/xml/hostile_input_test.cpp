// Input meant to hurt: each load fails cleanly (0), prints nothing, and
// leaves the document usable.
#include "xml_test_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<e>";
  for (int i = 0; i < depth; ++i) text += "</e>";
  return text;
}

struct LoadCase {
  const char* what;
  std::string content;
  BOOL loads;
};

TEST(HostileInputTest, EachLoadFailsCleanly) {
  TempDir dir;
  WriteFileBytes(dir.File("secret.txt"), "secret");
  const std::string secretPath = dir.File("secret.txt");
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  bomb += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
  for (int i = 2; i < 10; ++i) {
    bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) bomb += "&lol" + std::to_string(i - 1) + ";";
    bomb += "\">";
  }
  bomb += "]><lolz>&lol9;</lolz>";
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));

  const LoadCase cases[] = {
      {"external file entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secretPath + "\">]><r>&x;</r>", FALSE},
      {"external http entity", "<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><r>&x;</r>", FALSE},
      {"external DTD", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/r.dtd\"><r/>", FALSE},
      {"entity expansion bomb", bomb, FALSE},
      {"depth 10 000", Nested(10000), FALSE},
      {"depth 257", Nested(257), FALSE},
      {"depth 256", Nested(256), TRUE},
      {"truncated", "<?xml version=\"1.0\"?><root><a>text</a><b", FALSE},
      {"two roots", "<a/><b/>", FALSE},
      {"text outside the root", "<a/>text", FALSE},
      {"no root", "<?xml version=\"1.0\"?><!--only-->", FALSE},
      {"empty file", "", FALSE},
      {"bytes that are not text", binary, FALSE},
      {"repeated attribute", "<a x=\"1\" x=\"2\"/>", FALSE},
      {"mismatched tags", "<a><b></a></b>", FALSE},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"no-such-set\"?><a/>", FALSE},
      // A declaration is written back as it was read, so only a real one loads.
      {"stray byte in the declaration", "<?xml v\xBCrsion=\"1.0\" encoding=\"us-ascii\"?><a/>", FALSE},
      {"declaration without a version", "<?xml encoding=\"utf-8\"?><a/>", FALSE},
      {"declaration out of order", "<?xml encoding=\"utf-8\" version=\"1.0\"?><a/>", FALSE},
      {"declaration of version 2", "<?xml version=\"2.0\"?><a/>", FALSE},
      {"declaration in capitals", "<?XML version=\"1.0\"?><a/>", FALSE},
      {"declaration after a comment", "<!--c--><?xml version=\"1.0\"?><a/>", FALSE},
      {"declaration after white space", " <?xml version=\"1.0\" encoding=\"windows-1252\"?><a/>", FALSE},
      {"encoding name iconv takes for the locale's", "<?xml version=\"1.0\" encoding=\"//utf-8\"?><a/>", FALSE},
      {"encoding name with an iconv suffix", "<?xml version=\"1.0\" encoding=\"latin1//TRANSLIT\"?><a/>", FALSE},
      // Names are written back as they were read, so only XML's names load.
      {"instruction target not in UTF-8", "<?\x9A\x9A data?><a/>", FALSE},
      {"element name with a character XML does not allow", "<a\xC3\x97/>", FALSE},
      // A zero byte would cut the text off in a C string.
      {"reference to U+0000 in text", "<a>x&#0;y</a>", FALSE},
      {"reference to U+0000 in an attribute", "<a b=\"x&#x00;y\"/>", FALSE},
      {"reference that wraps round to U+0000", "<a>x&#4294967296;y&#x100000000;</a>", FALSE},
      {"reference to U+0000 before zero bytes", std::string("<a>&#0;(</a\0\0>", 14), FALSE},
      // Not well formed, though a laxer parser would take them.
      {"undefined entity", "<a>&nbsp;</a>", FALSE},
      {"]]> in text", "<a>]]></a>", FALSE},
      {"-- in a comment", "<a><!-- x -- y --></a>", FALSE},
      {"raw control in text", "<a>\x01</a>", FALSE},
      {"broken UTF-8 in an attribute", "<a b=\"\xC3\"/>", FALSE},
      {"reference to a surrogate", "<a>&#xD800;</a>", FALSE},
      {"CDATA outside the root", "<a/><![CDATA[ ]]>", FALSE},
      {"zero bytes after the root", std::string("<a/>\n\0\0", 7), FALSE},
      {"instruction named xml in other case", "<a><?XmL x?></a>", FALSE},
      {"zero reference as written in a comment", "<a><!--&#0;--><![CDATA[&#0;]]></a>", TRUE},
      {"full declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone='yes'?><a/>", TRUE},
  };
  for (const LoadCase& c : cases) {
    const std::string path = dir.File("hostile.xml");
    WriteFileBytes(path, c.content);
    CXMLDOMDocument2 document = NewDocument();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const BOOL loaded = document.Load(path.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded != 0, c.loads != 0) << c.what;
    EXPECT_EQ(out + err, "") << c.what;
    if (!loaded) {
      EXPECT_TRUE(!document.GetDocumentElement()) << c.what;
      // The document stays usable.
      document.AppendChild(document.CreateElement("fresh"));
      EXPECT_EQ(document.GetXml(), "<fresh/>") << c.what;
    }
  }
}

TEST(HostileInputTest, AHundredMegabyteTextNodeLoads) {
  TempDir dir;
  const std::size_t size = 100u << 20;
  std::string content = "<r>";
  content.append(size, 'x');
  content += "</r>";
  WriteFileBytes(dir.File("big.xml"), content);
  content.clear();
  content.shrink_to_fit();

  CXMLDOMDocument2 document = NewDocument();
  ASSERT_TRUE(document.Load(dir.File("big.xml").c_str()));
  CXMLDOMNode node = document.GetDocumentElement().GetFirstChild();
  CXMLDOMText text;
  ASSERT_EQ(node->QueryInterface(IXMLDOMText::InterfaceId, reinterpret_cast<void**>(&text)), S_OK);
  EXPECT_EQ(static_cast<std::size_t>(text.GetLength()), size);
}

}  // namespace
