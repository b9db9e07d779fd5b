// Input meant to hurt: each load fails cleanly (0), prints nothing, and
// leaves the document usable; a character XML cannot hold is no reason to
// fail.
#include "xml_test_support.h"

#include "support/test_support.h"
#include "xml/com_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::SaveAndRead;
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
      {"CDATA outside the root", "<a/><![CDATA[ ]]>", FALSE},
      {"reference past U+10FFFF", "<a>&#x110000;</a>", FALSE},
      {"reference with a capital X", "<a>&#X41;</a>", FALSE},
      {"control in an element name", "<a\x01/>", FALSE},
      // Not a stray character: zero bytes before the root's end are refused.
      {"zero byte in text", std::string("<a>x\0y</a>", 10), FALSE},
      {"zero byte in an attribute", std::string("<a b='\0'/>", 10), FALSE},
      {"zero byte in a comment", std::string("<a><!--\0--></a>", 15), FALSE},
      {"zero byte in the root's end tag", std::string("<a></a\0>", 8), FALSE},
      {"text outside the root before zero bytes", std::string("<a/>x\0", 6), FALSE},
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

// A character XML cannot hold, as a byte or a reference, becomes U+FFFD
// where it stood, as when text enters the DOM: one stray byte in a message
// must not cost the whole log. The save loads under a strict parser.
TEST(HostileInputTest, CharactersXmlCannotHoldLoadAsReplacementCharacters) {
  struct RepairCase {
    const char* what;
    std::string content;
    std::string saved;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const RepairCase cases[] = {
      {"controls in every kind of character data",
       "<!--\x05--><a b=\"x\x1Fy\">t\x01<!--c\x02--><![CDATA[d\x03]]><?p e\x04?></a><?q \x06?>",
       "<!--" + r + "--><a b=\"x" + r + "y\">t" + r + "<!--c" + r + "--><![CDATA[d" + r + "]]><?p e" + r +
           "?></a><?q " + r + "?>"},
      // One U+FFFD for each byte that starts no character.
      {"UTF-8 that is broken or names no XML character",
       "<a>\x80|\xC0\xAF|\xED\xA0\x80|\xE2\x82|\xF5\xFF|\xEF\xBF\xBE\xEF\xBF\xBF|\xC3\xA9</a>",
       "<a>" + r + "|" + r + r + "|" + r + r + r + "|" + r + r + "|" + r + r + "|" + r + r + "|\xC3\xA9</a>"},
      {"a sequence cut off at a value's end", "<a b=\"\xC3\"/>", "<a b=\"" + r + "\"/>"},
      // A surrogate's reference reads as its three bytes would.
      {"references", "<a b=\"&#x1F;\">&#1;|&#xD800;|&#xFFFE;|&#65535;</a>",
       "<a b=\"" + r + "\">" + r + "|" + r + r + r + "|" + r + "|" + r + "</a>"},
      {"beside line ends and references", "<a>x\r\n\x01&amp;\r</a>", "<a>x\n" + r + "&amp;\n</a>"},
      {"only white space beside it", "<a> \x01 </a>", "<a> " + r + " </a>"},
      // Zero bytes past the root end the document, as a crash may leave them.
      {"zero bytes after the root", std::string("<a/>\n\0\0\0", 8), "<a/>"},
      {"zero bytes after a comment after the root", std::string("<a/><!--c-->\0 \0", 15), "<a/><!--c-->"},
      {"what follows zero bytes after the root", std::string("<a>x</a>\0junk<b/>", 17), "<a>x</a>"},
      // A lone surrogate is one broken unit: the rest is read in step.
      {"a lone surrogate in UTF-16", std::string("\xFF\xFE<\0a\0>\0\x00\xD8x\0<\0/\0a\0>\0", 20), "<a>" + r + "x</a>"},
  };
  TempDir dir;
  for (const RepairCase& c : cases) {
    const std::string path = dir.File("stray.xml");
    WriteFileBytes(path, c.content);
    CXMLDOMDocument2 document = NewDocument();
    ASSERT_TRUE(document.Load(path.c_str())) << c.what;
    EXPECT_EQ(SaveAndRead(document, dir.File("saved.xml")), c.saved) << c.what;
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
  ASSERT_EQ(node->QueryInterface(kelmshore::detail::InterfaceIdOf<IXMLDOMText>(), reinterpret_cast<void**>(&text)),
            S_OK);
  EXPECT_EQ(static_cast<std::size_t>(text.GetLength()), size);
}

}  // namespace
