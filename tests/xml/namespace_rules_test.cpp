// What a namespace-aware DOM refuses on load beyond the names' shape, with
// the rule as the parse error's reason, and a byte-order mark the
// declaration contradicts; and what the library writes still loads.
#include "xml_test_support.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using kelmshore::test::NewDocument;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

struct Refusal {
  std::string document;
  const char* reason;
};

// ASCII text as UTF-16 behind a mark (or none).
std::string Utf16(const char* mark, bool bigEndian, const std::string& ascii) {
  std::string bytes = mark;
  for (const char c : ascii) {
    bytes.push_back(bigEndian ? '\0' : c);
    bytes.push_back(bigEndian ? c : '\0');
  }
  return bytes;
}

// The reason the file's load gives, or "loaded".
std::string ReasonOfLoad(const std::string& path) {
  CXMLDOMDocument2 document = NewDocument();
  if (document.Load(path.c_str())) return "loaded";
  return std::string(document.GetParseError().GetReason());
}

TEST(NamespaceRulesTest, EachRuleIsRefusedOnLoadWithItsReason) {
  const Refusal cases[] = {
      {"<p:a/>", "an element's namespace prefix is not declared"},
      {"<a><b xmlns:p='u'/><p:c/></a>", "an element's namespace prefix is not declared"},  // out of scope
      {"<a><b xmlns:p='u'></b><c><p:d/></c></a>", "an element's namespace prefix is not declared"},
      {"<a><b xmlns:p='u'><c/></b><d p:e='1'/></a>", "an attribute's namespace prefix is not declared"},
      {"<a p:b='1'/>", "an attribute's namespace prefix is not declared"},
      {"<a xmlns:p='u'><b xmlns:p=''/></a>", "a namespace prefix is undeclared"},
      {"<a xmlns:xml='u'/>", "the prefix xml is bound to another namespace"},
      {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>", "the xml namespace is bound to another prefix than xml"},
      {"<a xmlns='http://www.w3.org/XML/1998/namespace'/>", "the xml namespace is declared as the default namespace"},
      {"<a xmlns:xmlns='u'/>", "the prefix xmlns is declared"},
      {"<a xmlns:p='http://www.w3.org/2000/xmlns/'/>", "the xmlns namespace is declared"},
      {"<a xmlns='http://www.w3.org/2000/xmlns/'/>", "the xmlns namespace is declared"},
      {"<xmlns:a/>", "an element name has the prefix xmlns"},
      {"<a xmlns:p='u' xmlns:q='u' p:b='1' q:b='2'/>", "two attributes have the same local name and namespace"},
      {"<a xml:b='1' xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
       "the xml namespace is bound to another prefix than xml"},
      {"<?p:i?><a/>", "an instruction target holds a colon"},
      {"<a><?p:i data?></a>", "an instruction target holds a colon"},
  };
  TempDir dir;
  for (const Refusal& c : cases) {
    WriteFileBytes(dir.File("a.xml"), c.document);
    EXPECT_EQ(ReasonOfLoad(dir.File("a.xml")), c.reason) << c.document;
    CXMLDOMDocument2 document = NewDocument();
    EXPECT_FALSE(document.LoadXML(c.document.c_str())) << c.document;
  }
}

TEST(NamespaceRulesTest, AMarkTheDeclarationContradictsIsRefused) {
  const char* const utf8 = "the declared encoding contradicts the UTF-8 byte order mark";
  const char* const utf16 = "the declared encoding contradicts the document's UTF-16";
  const Refusal cases[] = {
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>", utf8},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-16'?><a/>", utf8},
      {Utf16("\xFF\xFE", false, "<?xml version='1.0' encoding='UTF-8'?><a/>"), utf16},
      {Utf16("\xFE\xFF", true, "<?xml version='1.0' encoding='UTF-16LE'?><a/>"), utf16},
      {Utf16("", false, "<?xml version='1.0' encoding='UTF-8'?><a/>"), utf16},  // UTF-16 by its first '<'
  };
  TempDir dir;
  for (const Refusal& c : cases) {
    WriteFileBytes(dir.File("a.xml"), c.document);
    EXPECT_EQ(ReasonOfLoad(dir.File("a.xml")), c.reason) << c.document.size();
  }
}

// The rules leave alone what they do not name: the xml prefix needs no
// declaration, a default namespace may be undeclared, a prefixed and an
// unprefixed attribute may share a local name, and a mark may come with a
// declaration of its own encoding.
TEST(NamespaceRulesTest, WhatTheRulesAllowLoads) {
  const std::string documents[] = {
      "<a xml:lang='en'/>",
      "<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>",
      "<a xmlns='u'><b xmlns=''/></a>",
      "<p:a xmlns:p='u' xmlns:q='v' b='1' p:b='2' q:b='3'><p:c/></p:a>",
      "<a xmlns:p='u'><b xmlns:p='v' p:c='1'/><p:d/></a>",
      "<xmlns/>",
      "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a/>",
      Utf16("\xFF\xFE", false, "<?xml version='1.0' encoding='UTF-16'?><a/>"),
      Utf16("\xFE\xFF", true, "<?xml version='1.0' encoding='utf-16be'?><a/>"),
      Utf16("", false, "<?xml version='1.0' encoding='UTF-16LE'?><a/>"),
  };
  TempDir dir;
  for (const std::string& text : documents) {
    WriteFileBytes(dir.File("a.xml"), text);
    EXPECT_EQ(ReasonOfLoad(dir.File("a.xml")), "loaded") << text;
  }
}

// CreateElement and setAttribute keep their rules, so a document may hold
// what a load refuses; the save refuses it too, leaving the file as it was.
TEST(NamespaceRulesTest, TheSaveRefusesWhatTheLoadWould) {
  using Build = void (*)(CXMLDOMDocument2&, CXMLDOMElement&);
  const struct {
    const char* what;
    Build build;
  } cases[] = {
      {"an undeclared element prefix",
       [](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateElement("p:a")); }},
      {"a declaration out of scope",
       [](CXMLDOMDocument2& d, CXMLDOMElement& r) {
         CXMLDOMElement declaring = d.CreateElement("b");
         declaring.SetAttribute("xmlns:p", "u");
         r.AppendChild(declaring);
         r.AppendChild(d.CreateElement("p:a"));
       }},
      {"an undeclared attribute prefix", [](CXMLDOMDocument2&, CXMLDOMElement& r) { r.SetAttribute("p:a", "1"); }},
      {"an undeclared prefix", [](CXMLDOMDocument2&, CXMLDOMElement& r) { r.SetAttribute("xmlns:p", ""); }},
      {"one namespace under two prefixes",
       [](CXMLDOMDocument2&, CXMLDOMElement& r) {
         r.SetAttribute("xmlns:p", "u");
         r.SetAttribute("xmlns:q", "u");
         r.SetAttribute("p:a", "1");
         r.SetAttribute("q:a", "2");
       }},
      {"a colon in an instruction target",
       [](CXMLDOMDocument2& d, CXMLDOMElement& r) { r.AppendChild(d.CreateProcessingInstruction("p:i", "data")); }},
  };
  TempDir dir;
  for (const auto& c : cases) {
    CXMLDOMDocument2 document = NewDocument();
    CXMLDOMElement root = document.CreateElement("root");
    document.AppendChild(root);
    c.build(document, root);
    WriteFileBytes(dir.File("a.xml"), "keep");
    EXPECT_EQ(kelmshore::test::ThrownResult([&] { document.Save(dir.File("a.xml").c_str()); }), E_FAIL) << c.what;
    EXPECT_EQ(ReadFileBytes(dir.File("a.xml")), "keep") << c.what;
  }
  // Declared, the same element saves and loads.
  CXMLDOMDocument2 document = NewDocument();
  CXMLDOMElement root = document.CreateElement("p:root");
  root.SetAttribute("xmlns:p", "u");
  document.AppendChild(root);
  document.Save(dir.File("a.xml").c_str());
  EXPECT_EQ(ReasonOfLoad(dir.File("a.xml")), "loaded");
}

// Documents in every encoding the save writes with a mark or without one,
// and every fixture that is XML, load.
TEST(NamespaceRulesTest, WhatTheLibraryWritesAndTheFixturesLoad) {
  TempDir dir;
  std::vector<const char*> encodings = {"UTF-8", "UTF-16", "UTF-16LE", "UTF-16BE", "windows-1252", "Shift_JIS"};
  if (!kelmshore::test::kOnWindows) encodings.push_back("UCS-2");  // iconv's, without a mark
  for (const char* encoding : encodings) {
    CXMLDOMDocument2 document = NewDocument();
    document.AppendChild(document.CreateProcessingInstruction(
        "xml", (std::string("version='1.0' encoding='") + encoding + "'").c_str()));
    document.AppendChild(document.CreateProcessingInstruction("xml-stylesheet", "type=\"text/xsl\" href=\"s.xslt\""));
    CXMLDOMElement root = document.CreateElement("Models");
    root.AppendChild(document.CreateTextNode("C:\\m~"));
    document.AppendChild(root);
    ASSERT_EQ(kelmshore::test::ThrownResult([&] { document.Save(dir.File("a.xml").c_str()); }), S_OK) << encoding;
    EXPECT_EQ(ReasonOfLoad(dir.File("a.xml")), "loaded") << encoding;
  }
  int loaded = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(KELMSHORE_FIXTURES_DIR)) {
    // The fuzz targets' kept inputs are any bytes; the rest are files as programs write them.
    if (!item.is_regular_file() || item.path().extension() != ".xml") continue;
    const std::filesystem::path relative = item.path().lexically_relative(KELMSHORE_FIXTURES_DIR);
    if (relative.begin() != relative.end() && *relative.begin() == "fuzz") continue;
    EXPECT_EQ(ReasonOfLoad(item.path().string()), "loaded") << item.path();
    ++loaded;
  }
  EXPECT_GE(loaded, 4);
}

}  // namespace
