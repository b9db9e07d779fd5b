// Saving and loading files: the serializer's output, encodings, code pages,
// the atomic replace. Every saved file is checked with libxml2.
#include "xml_test_support.h"

#include "support/file_modes.h"
#include "support/system_dom.h"
#include "support/test_support.h"
#include "support/throwaway_user.h"
#include "xml/com_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::SaveAndRead;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

// A document with the given declaration data (none for null) and a root.
CXMLDOMDocument2 DeclaredDocument(const char* declaration, CXMLDOMElement& root) {
  CXMLDOMDocument2 document = NewDocument();
  if (declaration != nullptr) document.AppendChild(document.CreateProcessingInstruction("xml", declaration));
  root = document.CreateElement("root");
  document.AppendChild(root);
  return document;
}

HRESULT SaveResult(CXMLDOMDocument2& document, const std::string& path) {
  return kelmshore::test::ThrownResult([&] { document.Save(path.c_str()); });
}

TEST(LoadSaveTest, WritesExactlyOneDeclarationFromTheXmlInstruction) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "save writes a declaration of its own first and keeps an xml instruction met elsewhere: the file is not "
      "well-formed");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = NewDocument();
  document.AppendChild(document.CreateComment("first"));
  document.AppendChild(document.CreateProcessingInstruction("xml", "version='1.0' encoding='utf-8'"));
  document.AppendChild(document.CreateProcessingInstruction("xml-stylesheet", "type=\"text/xsl\" href=\"s.xslt\""));
  root = document.CreateElement("root");
  document.AppendChild(root);
  root.AppendChild(document.CreateProcessingInstruction("xml", "version='1.0'"));  // not a second declaration
  EXPECT_EQ(SaveAndRead(document, dir.File("a.xml")),
            "<?xml version='1.0' encoding='utf-8'?><!--first-->"
            "<?xml-stylesheet type=\"text/xsl\" href=\"s.xslt\"?><root></root>");

  CXMLDOMElement bare;
  CXMLDOMDocument2 undeclared = DeclaredDocument(nullptr, bare);
  EXPECT_EQ(SaveAndRead(undeclared, dir.File("b.xml")), "<root/>");
  CXMLDOMDocument2 versionless = DeclaredDocument("encoding='utf-8'", bare);
  EXPECT_EQ(SaveAndRead(versionless, dir.File("c.xml")), "<?xml version=\"1.0\" encoding='utf-8'?><root/>");
}

TEST(LoadSaveTest, WhatCannotBeEscapedIsBrokenUp) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "it changes comment and instruction text to write it ('- -', '? >') and the file it writes does not load back");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0'", root);
  root.AppendChild(document.CreateTextNode("a<b>&]]>\r\n"));
  root.AppendChild(document.CreateComment("x--y-"));
  root.AppendChild(document.CreateCDATASection("c]]>d"));
  root.AppendChild(document.CreateProcessingInstruction("pi", "p?>q"));
  root.SetAttribute("at", "\"\t\n\r<&");
  EXPECT_EQ(SaveAndRead(document, dir.File("a.xml")),
            "<?xml version='1.0'?><root at=\"&quot;&#9;&#10;&#13;&lt;&amp;\">a&lt;b&gt;&amp;]]&gt;&#13;\n"
            "<!--x- -y- --><![CDATA[c]]]]><![CDATA[>d]]><?pi p? >q?></root>");

  CXMLDOMDocument2 loaded = NewDocument();
  loaded.SetPreserveWhiteSpace(TRUE);
  ASSERT_TRUE(loaded.Load(dir.File("a.xml").c_str()));
  CXMLDOMElement back = loaded.GetDocumentElement();
  EXPECT_EQ(back.GetFirstChild().GetText(), "a<b>&]]>\r\n");  // CR survives line-end handling
  EXPECT_EQ(back.GetAttribute("at"), "\"\t\n\r<&");
}

TEST(LoadSaveTest, EscapesAtAnyOffsetOfLongText) {
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("r");
  document.AppendChild(root);
  for (std::size_t at = 0; at < 20; ++at) {
    std::string text(20, 'x');
    text[at] = '<';
    root.SetText(text.c_str());
    std::string expected = "<r>" + std::string(at, 'x') + "&lt;" + std::string(19 - at, 'x') + "</r>";
    EXPECT_EQ(std::string(root.GetXml()), expected) << at;
  }
}

TEST(LoadSaveTest, TextXmlCannotHoldBecomesReplacementCharacters) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0'", root);
  root.AppendChild(
      document.CreateTextNode("a\x01"
                              "b\xFF"
                              "c\xEF\xBF\xBF"
                              "d\xED\xA0\x80"));
  root.SetAttribute("v", "\x1F");
  EXPECT_EQ(root.GetText(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c\xEF\xBF\xBD"
            "d\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  SaveAndRead(document, dir.File("a.xml"));
}

TEST(LoadSaveTest, FileIsWrittenInTheDeclaredEncoding) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  TempDir dir;
  struct Case {
    const char* declaration;
    const char* expectedBody;  // the text element's bytes in the file
  };
  const Case cases[] = {
      {"version='1.0' encoding='utf-8'", "<root>\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5</root>"},
      {"version='1.0' encoding='windows-1252'", "<root>\xE9\x80&#26085;</root>"},
      {"version='1.0' encoding='ISO-8859-1'", "<root>\xE9&#8364;&#26085;</root>"},
      {"version='1.0' encoding='Shift_JIS'", "<root>&#233;&#8364;\x93\xFA</root>"},
  };
  for (const Case& c : cases) {
    CXMLDOMElement root;
    CXMLDOMDocument2 document = DeclaredDocument(c.declaration, root);
    root.AppendChild(document.CreateTextNode("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5"));  // é € 日
    const std::string path = dir.File("encoded.xml");
    const std::string bytes = SaveAndRead(document, path);
    EXPECT_NE(bytes.find(c.expectedBody), std::string::npos) << c.declaration << ": " << bytes;

    CXMLDOMDocument2 loaded = NewDocument();
    ASSERT_TRUE(loaded.Load(path.c_str())) << c.declaration;
    EXPECT_EQ(loaded.GetDocumentElement().GetText(), "\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5") << c.declaration;
  }
}

// Shift_JIS is read and written as Windows does (0x5C a backslash, 0x7E a
// tilde), and a character the set would give back as another (the yen sign
// as 0x5C) is written as a reference, so the text comes back as it was.
TEST(LoadSaveTest, ShiftJisKeepsBackslashesAndEveryCharacterComesBack) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  TempDir dir;
  const char* const text = "C:\\m~\xC2\xA5\xE6\x97\xA5";  // C:\m~¥日
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='Shift_JIS'", root);
  root.AppendChild(document.CreateTextNode(text));
  root.AppendChild(document.CreateComment("\\"));
  const std::string bytes = SaveAndRead(document, dir.File("a.xml"));
  EXPECT_NE(bytes.find("<root>C:\\m~&#165;\x93\xFA<!--\\--></root>"), std::string::npos) << bytes;

  CXMLDOMDocument2 loaded = NewDocument();
  ASSERT_TRUE(loaded.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(loaded.GetDocumentElement().GetFirstChild().GetText(), text);
}

TEST(LoadSaveTest, AnEncodingNobodyKnowsFailsTheSave) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a save in an encoding nobody knows still writes a file");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='no-such-set'", root);
  EXPECT_EQ(SaveResult(document, dir.File("a.xml")), E_FAIL);
  EXPECT_FALSE(kelmshore::test::PathExists(dir.File("a.xml")));
}

// What the reader would refuse is not written: the file stays as it was.
TEST(LoadSaveTest, ADeclarationTheReaderRefusesFailsTheSave) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "it refuses such a declaration when the instruction is created (the call throws), not when the document is "
      "saved");
  TempDir dir;
  const char* const declarations[] = {
      "version=\"1.0\" v\xC3\xA9rsion=\"1.0\"", "version='2.0'",
      "encoding='utf-8' version='1.0'",         "version='1.0' encoding='//utf-8'",
      "version='1.0' standalone='maybe'",       "version='1.0'encoding='utf-8'",
  };
  for (const char* declaration : declarations) {
    CXMLDOMElement root;
    CXMLDOMDocument2 document = DeclaredDocument(declaration, root);
    WriteFileBytes(dir.File("a.xml"), "old");
    EXPECT_EQ(SaveResult(document, dir.File("a.xml")), E_FAIL) << declaration;
    EXPECT_EQ(ReadFileBytes(dir.File("a.xml")), "old") << declaration;
  }
}

// A document nested deeper than a load accepts is refused as a whole, in
// every shape of its deepest element and through both ways a save writes
// (streamed as UTF-8, or encoded whole): the old file stays.
TEST(LoadSaveTest, ADocumentDeeperThanTheReaderTakesFailsTheSave) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "its reader takes text nested 257 and 300 elements deep, and its save writes such a document");
  TempDir dir;
  const std::string target = dir.File("deep.xml");
  const std::function<void(CXMLDOMDocument2&, CXMLDOMElement&)> innermost[] = {
      [](CXMLDOMDocument2&, CXMLDOMElement&) {},
      [](CXMLDOMDocument2& d, CXMLDOMElement& e) { e.AppendChild(d.CreateTextNode("t")); },
      [](CXMLDOMDocument2& d, CXMLDOMElement& e) { e.AppendChild(d.CreateComment("c")); },
      [](CXMLDOMDocument2&, CXMLDOMElement& e) { e.SetAttribute("a", "v"); },
  };
  const char* const declarations[] = {"version='1.0'", "version='1.0' encoding='ISO-8859-1'"};
  for (const int depth : {255, 256, 257, 300}) {
    for (const char* declaration : declarations) {
      for (std::size_t shape = 0; shape < std::size(innermost); ++shape) {
        SCOPED_TRACE(std::to_string(depth) + " deep, " + declaration + ", shape " + std::to_string(shape));
        CXMLDOMElement element;
        CXMLDOMDocument2 document = DeclaredDocument(declaration, element);
        for (int level = 1; level < depth; ++level) {
          CXMLDOMElement child = document.CreateElement("e");
          element.AppendChild(child);
          element = child;
        }
        innermost[shape](document, element);
        // What the reader makes of the same document, given as text.
        CXMLDOMDocument2 reader = NewDocument();
        const BOOL readable = reader.LoadXML(document.GetXml());

        WriteFileBytes(target, "old");
        if (readable) {
          SaveAndRead(document, target);
          CXMLDOMDocument2 loaded = NewDocument();
          EXPECT_TRUE(loaded.Load(target.c_str()));
        } else {
          EXPECT_EQ(SaveResult(document, target), E_FAIL);
          EXPECT_EQ(ReadFileBytes(target).substr(0, 40), "old");  // the head is enough to show it
        }
        EXPECT_EQ(readable, depth <= 256 ? TRUE : FALSE);
      }
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind by the refused saves
}

// A reference can stand for a character in text and attribute values only;
// markup that the encoding lacks a character of cannot be written.
TEST(LoadSaveTest, MarkupTheEncodingCannotHoldFailsTheSave) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  TempDir dir;
  const char* const kSun = "\xE6\x97\xA5";  // 日, not in ISO-8859-1
  const std::function<void(CXMLDOMDocument2&, CXMLDOMElement&)> additions[] = {
      [&](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateElement(kSun)); },
      [&](CXMLDOMDocument2&, CXMLDOMElement& r) { r.SetAttribute(kSun, "v"); },
      [&](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateComment(kSun)); },
      [&](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateCDATASection(kSun)); },
      [&](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateProcessingInstruction("pi", kSun)); },
  };
  int index = 0;
  for (const auto& add : additions) {
    CXMLDOMElement root;
    CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='ISO-8859-1'", root);
    add(document, root);
    EXPECT_EQ(SaveResult(document, dir.File("a.xml")), E_FAIL) << index++;
    EXPECT_FALSE(kelmshore::test::PathExists(dir.File("a.xml")));
  }
  // A set that lacks XML's own characters (ISO 646-ES has no '#' or '[')
  // cannot write a document at all.
  CXMLDOMElement spanish;
  CXMLDOMDocument2 national = DeclaredDocument("version='1.0' encoding='ISO646-ES'", spanish);
  EXPECT_EQ(SaveResult(national, dir.File("a.xml")), E_FAIL);
  EXPECT_FALSE(kelmshore::test::PathExists(dir.File("a.xml")));

  // What the encoding holds is written in it, in markup as anywhere.
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='ISO-8859-1'", root);
  root.AppendChild(document.CreateComment("\xC3\xA9"));
  root.SetAttribute("\xC3\xA9", kSun);
  EXPECT_EQ(SaveAndRead(document, dir.File("a.xml")),
            "<?xml version='1.0' encoding='ISO-8859-1'?><root \xE9=\"&#26085;\"><!--\xE9--></root>");
}

// Only the declaration names the encoding the file is read in.
TEST(LoadSaveTest, AnInstructionNamedLikeTheDeclarationLeavesTheFileUtf8) {
  KELMSHORE_REQUIRE_LOCALE(utf8, "C.UTF-8");  // the text is given and read back as UTF-8
  TempDir dir;
  WriteFileBytes(dir.File("a.xml"), "<?xml-stylesheet encoding='windows-1252'?><r>\xC3\xA9</r>");
  CXMLDOMDocument2 document = NewDocument();
  ASSERT_TRUE(document.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(document.GetDocumentElement().GetText(), "\xC3\xA9");
}

TEST(LoadSaveTest, TextCrossesThroughTheActiveCodePage) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("save writes a line end after the declaration and at the end of the file");
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='utf-8'", root);
  root.AppendChild(document.CreateTextNode("caf\xE9"));
  root.SetAttribute("n\xE9", "\x80");
  const std::string bytes = SaveAndRead(document, dir.File("a.xml"));
  EXPECT_EQ(bytes, "<?xml version='1.0' encoding='utf-8'?><root n\xC3\xA9=\"\xE2\x82\xAC\">caf\xC3\xA9</root>");

  CXMLDOMDocument2 loaded = NewDocument();
  ASSERT_TRUE(loaded.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(loaded.GetDocumentElement().GetText(), "caf\xE9");
  EXPECT_EQ(loaded.GetDocumentElement().GetAttribute("n\xE9"), "\x80");
}

TEST(LoadSaveTest, ShiftJisTextComesBackAsTheSameBytes) {
  KELMSHORE_REQUIRE_LOCALE(locale, "ja_JP.SJIS");
  TempDir dir;
  const char* const text = "\x95\x5C C:\\data~";  // a trail byte that looks like a backslash, then ASCII
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0' encoding='utf-8'", root);
  root.AppendChild(document.CreateTextNode(text));
  root.SetAttribute("path", text);
  SaveAndRead(document, dir.File("a.xml"));

  CXMLDOMDocument2 loaded = NewDocument();
  ASSERT_TRUE(loaded.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(loaded.GetDocumentElement().GetText(), text);
  EXPECT_EQ(loaded.GetDocumentElement().GetAttribute("path"), text);
}

TEST(LoadSaveTest, CharactersTheCodePageLacksComeBackAsQuestionMarks) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  CXMLDOMDocument2 document = NewDocument();
  TempDir dir;
  WriteFileBytes(dir.File("a.xml"), "<r>\xE6\x97\xA5\xC3\xA9</r>");
  ASSERT_TRUE(document.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(document.GetDocumentElement().GetText(), "?\xE9");
}

// A name reaches the system as the caller's bytes, also where they make no
// text of the code page (the C locale reads names as UTF-8); a name that is
// text still crosses as its UTF-8, as a VARIANT path gives it.
TEST(LoadSaveTest, FileNamesReachTheSystemAsTheirBytes) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "a name's bytes that make no text of the code page reach it as lone surrogates, which name no file there "
      "(the load finds nothing); and save writes line ends after the declaration and at the end of the file");
  const struct {
    const char* locale;
    const char* name;
    const char* utf8;  // the same name as a VARIANT gives it; null where text cannot name it
  } cases[] = {
      {"C", "caf\xE9.xml", nullptr},
      {"C", "\xED\xB3\xA9.xml", nullptr},  // a lone surrogate's bytes
      {"C.UTF-8", "caf\xC3\xA9-\xFF.xml", nullptr},
      {"C.UTF-8", "caf\xC3\xA9.xml", "caf\xC3\xA9.xml"},
      {"C.UTF-8", "\xED\xB3\xA9.xml", nullptr},  // in UTF-8 too
      {"en_US.CP1252", "caf\xE9.xml", "caf\xC3\xA9.xml"},
      {"en_US.CP1252", "\x81\x8D\x8F\x90\x9D.xml", nullptr},  // no characters in some tables of the page
      {"ja_JP.SJIS", "\x95\x5C.xml", "\xE8\xA1\xA8.xml"},     // a trail byte that looks like a backslash
      {"ja_JP.SJIS", "\x81.xml", nullptr},                    // a lead byte without its trail
      {"ja_JP.SJIS", "\xA0\xFD.xml", nullptr},
  };
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    SCOPED_TRACE(std::string(c.locale) + ", " + c.name);
    TempDir dir;
    const std::string path = dir.File(c.name);
    WriteFileBytes(path, "<old/>");
    CXMLDOMDocument2 document = NewDocument();
    ASSERT_TRUE(document.Load(path.c_str()));
    EXPECT_EQ(document.GetDocumentElement().GetNodeName(), "old");

    CXMLDOMElement root;
    CXMLDOMDocument2 saved = DeclaredDocument("version='1.0'", root);
    saved.Save(path.c_str());
    EXPECT_EQ(ReadFileBytes(path), "<?xml version='1.0'?><root/>");
    if (c.utf8 != nullptr) {
      VARIANT named;
      VariantInit(&named);
      named.vt = VT_BSTR;
      named.bstrVal = kelmshore::detail::NewComText(dir.path() + kelmshore::test::kSeparator + c.utf8);
      root.SetAttribute("by", "variant");
      saved.Save(named);
      EXPECT_TRUE(document.Load(named));
      VariantClear(&named);
      EXPECT_EQ(document.GetDocumentElement().GetAttribute("by"), "variant");
      EXPECT_EQ(ReadFileBytes(path), "<?xml version='1.0'?><root by=\"variant\"/>");
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);  // no file of another name
  });
  // Windows has one code page per process: the others cannot apply there.
  if (kelmshore::test::kOnWindows ? coverage.ran == 0 : !coverage.missing.empty()) GTEST_SKIP() << coverage.missing;
}

TEST(LoadSaveTest, SaveReplacesAtomicallyAndKeepsTheTargetsWays) {
  KELMSHORE_POSIX_ONLY("mode bits and symbolic links are POSIX's");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0'", root);
  const std::string target = dir.File("target.xml");
  WriteFileBytes(target, "old");
  namespace fs = std::filesystem;
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, dir.File("link.xml"));

  SaveAndRead(document, dir.File("link.xml"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.xml")));
  EXPECT_EQ(ReadFileBytes(target), "<?xml version='1.0'?><root/>");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file left behind
}

TEST(LoadSaveTest, SaveFailuresThrowAndLeaveTheFileAlone) {
  KELMSHORE_NOT_ON_SYSTEM_DOM(
      "a save to an empty path gives E_FAIL, not E_INVALIDARG, and a read-only target is written over");
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0'", root);
  EXPECT_EQ(SaveResult(document, dir.File("no/such/folder.xml")), E_FAIL);
  EXPECT_EQ(SaveResult(document, ""), E_INVALIDARG);

  const kelmshore::test::UnprivilegedPlace place(dir.path());
  KELMSHORE_REQUIRE(place);
  const std::string target = place.Folder() + kelmshore::test::kSeparator + "readonly.xml";
  WriteFileBytes(target, "keep");
  kelmshore::test::MakeReadOnly(target);
  EXPECT_EQ(place.Run([&] { return SaveResult(document, target) == E_FAIL ? 0 : 1; }), 0);
  EXPECT_EQ(ReadFileBytes(target), "keep");
}

TEST(LoadSaveTest, LoadKeepsWhatTheFileHolds) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  TempDir dir;
  WriteFileBytes(dir.File("a.xml"),
                 "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet href=\"s\"?>\n"
                 "<!--c--><root a=\"1\">\n  <e>t</e>\n  <![CDATA[<x>]]>\n</root>\n");
  CXMLDOMDocument2 document = NewDocument();
  ASSERT_TRUE(document.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(document.GetParseError().GetErrorCode(), 0);
  EXPECT_EQ(document.GetXml(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?xml-stylesheet href=\"s\"?><!--c-->"
            "<root a=\"1\"><e>t</e><![CDATA[<x>]]></root>");

  CXMLDOMDocument2 preserving = NewDocument();
  preserving.SetPreserveWhiteSpace(TRUE);
  ASSERT_TRUE(preserving.Load(dir.File("a.xml").c_str()));
  EXPECT_EQ(preserving.GetDocumentElement().GetChildNodes().GetLength(), 5);

  // Mixed content keeps its order, text first or not.
  CXMLDOMDocument2 mixed = NewDocument();
  ASSERT_TRUE(mixed.LoadXML("<r>a<b>in</b>c<!--x-->d<e/></r>"));
  EXPECT_EQ(mixed.GetXml(), "<r>a<b>in</b>c<!--x-->d<e/></r>");
  EXPECT_EQ(mixed.GetDocumentElement().GetFirstChild().GetNodeName(), "#text");
  ASSERT_TRUE(mixed.LoadXML("<r><b/>c</r>"));
  EXPECT_EQ(mixed.GetDocumentElement().GetFirstChild().GetNodeName(), "b");
}

TEST(LoadSaveTest, LoadOfAMissingFileGivesZeroAndAnEmptyDocument) {
  TempDir dir;
  CXMLDOMElement root;
  CXMLDOMDocument2 document = DeclaredDocument("version='1.0'", root);
  EXPECT_FALSE(document.Load(dir.File("missing.xml").c_str()));
  EXPECT_TRUE(!document.GetDocumentElement());
  EXPECT_NE(document.GetParseError().GetErrorCode(), 0);
  EXPECT_EQ(root.GetNodeName(), "root");  // held nodes of the old tree stay valid
}

}  // namespace
