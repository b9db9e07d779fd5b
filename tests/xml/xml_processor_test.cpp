// XMLProcessor through a derived class, as the callers use it.
#include "xml_test_support.h"

#include "support/system_dom.h"
#include "support/test_support.h"
#include "xml/narrow_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using kelmshore::test::IsWellFormedFile;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::ThrownResult;
using kelmshore::test::WriteFileBytes;

// The using-declarations make these members of the base public, so the tests can call the writers
// and readers directly and look at the document and the current element.
class Processor : public XMLProcessor {
 public:
  using XMLProcessor::CreateComment;
  using XMLProcessor::CreateElement;
  using XMLProcessor::CreateTextElement;
  using XMLProcessor::CreateTextElementBool;
  using XMLProcessor::CreateTextElementFloat;
  using XMLProcessor::CreateTextElementLong;
  using XMLProcessor::GetBoolValue;
  using XMLProcessor::GetDoubleValue;
  using XMLProcessor::GetLongValue;
  using XMLProcessor::Init;
  using XMLProcessor::m_CurrentElement;
  using XMLProcessor::m_Document;
};

// Changes the current directory for a scope.
class ScopedCurrentDirectory {
 public:
  // The previous directory has to be read before the change. The error_code overloads turn a
  // failed change into a test failure that names the path, where the others would throw.
  explicit ScopedCurrentDirectory(const std::string& path) {
    std::error_code error;
    m_previous = std::filesystem::current_path(error);
    std::filesystem::current_path(path, error);
    EXPECT_FALSE(error) << path;
  }
  // A destructor must not throw, so a failure to go back is dropped. Nested scopes unwind in
  // reverse order, each returning to the directory it found.
  ~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
  }
  // A copy would go back to the previous directory a second time, at the end of its own scope.
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path m_previous;
};

class XmlProcessorTest : public ::testing::Test {
 protected:
  // Init has to come first: StartDocument on a processor without a document throws E_POINTER. Each
  // test then starts with an empty Root as the current element.
  void SetUp() override {
    m_processor.Init();
    m_processor.StartDocument("Root");
  }
  // Goes through a real file, so the result is the bytes on disk and not the DOM's own view of
  // them. Each call overwrites the same saved.xml.
  CString Saved() {
    const std::string path = m_dir.File("saved.xml");
    m_processor.Save(path.c_str(), false);
    EXPECT_TRUE(IsWellFormedFile(path));
    return CString(ReadFileBytes(path));
  }

  TempDir m_dir;
  Processor m_processor;
};

TEST_F(XmlProcessorTest, StartDocumentWritesTheDeclarationAndTheRoot) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  // The exact text also shows that no line break stands after the declaration or at the end of the
  // file.
  EXPECT_EQ(Saved(), "<?xml version='1.0'?><Root/>");
  EXPECT_EQ(m_processor.m_CurrentElement.GetNodeName(), "Root");
  EXPECT_EQ(m_processor.m_Document.GetProperty("SelectionLanguage"), "XPath");
  EXPECT_FALSE(m_processor.m_Document.GetAsync());
  EXPECT_TRUE(m_processor.m_Document.GetPreserveWhiteSpace());
}

TEST_F(XmlProcessorTest, TypedWritersFormatTheirValues) {
  struct Case {
    // The lambdas below capture nothing, so they convert to plain function pointers and one table
    // can hold calls of different writers.
    CXMLDOMElement (*write)(Processor&);
    const char* text;
  };
  // Any nonzero value is TRUE, not just 1. Floats get two decimals: 1/3 becomes 0.33, and -0.001
  // rounds to zero but keeps its sign. 1e10 is 9765625 * 1024, which a float holds exactly, so its
  // digits show no rounding error.
  const Case cases[] = {
      {[](Processor& p) { return p.CreateTextElementBool("v", 2); }, "TRUE"},
      {[](Processor& p) { return p.CreateTextElementBool("v", -1); }, "TRUE"},
      {[](Processor& p) { return p.CreateTextElementBool("v", 0); }, "FALSE"},
      {[](Processor& p) { return p.CreateTextElementLong("v", -12); }, "-12"},
      {[](Processor& p) { return p.CreateTextElementLong("v", 2147483647L); }, "2147483647"},
      {[](Processor& p) { return p.CreateTextElementFloat("v", 2.5f); }, "2.50"},
      {[](Processor& p) { return p.CreateTextElementFloat("v", 1.0f / 3.0f); }, "0.33"},
      {[](Processor& p) { return p.CreateTextElementFloat("v", -0.001f); }, "-0.00"},
      {[](Processor& p) { return p.CreateTextElementFloat("v", 1e10f); }, "10000000000.00"},
      {[](Processor& p) { return p.CreateTextElement("v", "a & b"); }, "a & b"},
      {[](Processor& p) { return p.CreateTextElement("v", ""); }, ""},
  };
  for (const Case& c : cases) {
    CXMLDOMElement element = c.write(m_processor);
    EXPECT_EQ(element.GetText(), c.text);
    EXPECT_EQ(element.GetChildNodes().GetLength(), 1) << c.text;  // one text node, also when empty
    EXPECT_EQ(element.GetFirstChild().GetNodeType(), NODE_TEXT);
  }
  // Called for its check that the file is well formed, with the ampersand of "a & b" in it; the
  // text it returns is not needed.
  Saved();
}

TEST(XmlProcessorReaders, GetBoolValue) {
  struct Case {
    const char* text;
    int expected;
  };
  // The fallback 7 is neither 0 nor 1, so a result of 7 can only be the fallback. Case is ignored
  // but blanks are not trimmed: " TRUE" gives 7, as do "1" and the empty text.
  const Case cases[] = {{"TRUE", 1}, {"true", 1}, {"True", 1}, {"FALSE", 0}, {"false", 0},
                        {"1", 7},    {"yes", 7},  {"", 7},     {" TRUE", 7}};
  for (const Case& c : cases) EXPECT_EQ(Processor::GetBoolValue(c.text, 7), c.expected) << "'" << c.text << "'";
}

TEST(XmlProcessorReaders, GetLongValue) {
  struct Case {
    const char* text;
    long expected;
  };
  // The number must reach the end of the text: "42 " and "4.2" stop early and give the fallback
  // 99, while blanks in front are skipped. An empty text is 0 but one of blanks alone is 99. The
  // twenty-digit value is too large for a 64-bit long as well, so it ends at LONG_MAX on every
  // platform.
  const Case cases[] = {{"42", 42},   {"  42", 42}, {"-7", -7}, {"42 ", 99}, {"4.2", 99},
                        {"0x1A", 99}, {"", 0},      {"  ", 99}, {"+5", 5},   {"99999999999999999999", LONG_MAX}};
  for (const Case& c : cases) EXPECT_EQ(Processor::GetLongValue(c.text, 99), c.expected) << "'" << c.text << "'";
}

TEST(XmlProcessorReaders, GetDoubleValue) {
  struct Case {
    const char* text;
    double expected;
  };
  // The same rules as for long: "2,5" stops at the comma and gives the fallback -1, and the empty
  // text gives 0 while a blank gives -1. The expected values are exact in binary, so comparing
  // with == is sound.
  const Case cases[] = {{"2.5", 2.5}, {"1e3", 1000}, {"2,5", -1}, {"", 0}, {" ", -1}, {"-0.25", -0.25}};
  for (const Case& c : cases) EXPECT_EQ(Processor::GetDoubleValue(c.text, -1), c.expected) << "'" << c.text << "'";
}

TEST_F(XmlProcessorTest, CreateTextElementEndsAsTheLastChildWithOneText) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  // An override that attaches the element elsewhere first.
  class Elsewhere : public Processor {
   public:
    // Returns an element that already has a parent other than the current element.
    // CreateTextElement reaches this override through the virtual call and must still leave the
    // element under Root.
    CXMLDOMElement CreateElement(const char* name) override {
      CXMLDOMElement element = m_Document.CreateElement(name);
      m_Side = m_Document.CreateElement("side");
      m_Side.AppendChild(element);
      return element;
    }
    CXMLDOMElement m_Side;
  };
  Elsewhere processor;
  processor.Init();
  processor.StartDocument("Root");
  processor.CreateComment("before");
  processor.CreateTextElement("Name", "value");
  CXMLDOMNode last = processor.m_CurrentElement.GetLastChild();
  EXPECT_EQ(last.GetNodeName(), "Name");
  EXPECT_EQ(last.GetChildNodes().GetLength(), 1);
  // A node has one parent at a time, so appending it to Root took it out of the side element.
  EXPECT_FALSE(processor.m_Side.HasChildNodes());
  EXPECT_EQ(processor.m_Document.GetXml(), "<?xml version='1.0'?><Root><!--before--><Name>value</Name></Root>");
}

// A caller may name its elements from one buffer that it rewrites.
TEST_F(XmlProcessorTest, ANameBufferRewrittenBetweenCallsNamesEachElementAsItReadsThen) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a name that is no XML name gives E_FAIL, not E_INVALIDARG");
  // The longest name, "Descriptions", takes 12 characters and a closing zero.
  char name[16];
  // The address stays the same while the content repeats, shrinks to a prefix and grows by one
  // letter, so a name remembered by its address or by a prefix would come out wrong.
  for (const char* next : {"Description", "Description", "Desc", "Descriptions", "Type", "", "1st"}) {
    std::snprintf(name, sizeof name, "%s", next);
    if (*next == '\0' || *next == '1') {
      // The two refused names must also leave the tree as it was: the XML compared below has no
      // trace of them.
      EXPECT_EQ(ThrownResult([&] { m_processor.CreateElement(name); }), E_INVALIDARG) << next;
    } else {
      m_processor.CreateElement(name);
    }
  }
  EXPECT_EQ(m_processor.m_Document.GetXml(),
            "<?xml version='1.0'?><Root><Description/><Description/><Desc/><Descriptions/><Type/></Root>");
}

// Text is checked many bytes at a time on its way in: a control character
// is replaced wherever it falls in a long text.
TEST_F(XmlProcessorTest, AControlCharacterAnywhereInALongTextIsReplaced) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("it drops a control character XML 1.0 cannot hold instead of replacing it with U+FFFD");
  // The lengths lie at and around multiples of 16, so the text ends on a block boundary, just
  // before one or just after one.
  for (const std::size_t length : {16u, 17u, 31u, 32u, 33u, 63u}) {
    // Covers the first byte, the middle and the last byte of the first 16, the first byte after
    // them, and the last byte of the text.
    for (const std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{15}, std::size_t{16}, length - 1}) {
      if (at >= length) continue;
      std::string text(length, 'x');
      text[at] = '\x01';
      std::string expected = text;
      expected.replace(at, 1, "\xEF\xBF\xBD");
      // Read back in the active code page, which need not hold U+FFFD.
      EXPECT_EQ(m_processor.CreateTextElement("T", text.c_str()).GetText(), kelmshore::detail::ToNarrow(expected))
          << length << " " << at;
    }
  }
}

// Short texts are shared within a tree, known by their bytes: texts of
// every short length that share bytes, ends or a prefix keep their own.
TEST_F(XmlProcessorTest, ShortTextsThatShareBytesKeepTheirOwnText) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  const char* const texts[] = {"a",        "aa",      "aaa",      "aaaa",    "ab",      "ba",     "aab",
                               "aba",      "abcd",    "abcdabcd", "abcdbcd", "abcabcd", "abcdab", "abdcab",
                               "12345678", "1234567", "87654321", "1",       "10",      "100",    "TRUE"};
  std::string expected = "<?xml version='1.0'?><Root>";
  char buffer[16];
  // The second round writes each text again when the tree already holds it, so both storing a text
  // and finding it again are covered: 21 texts give 42 elements.
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      // All texts pass through one buffer, so the tree must keep bytes of its own and cannot tell
      // texts apart by address.
      std::snprintf(buffer, sizeof buffer, "%s", text);
      m_processor.CreateTextElement("T", buffer);
      expected += std::string("<T>") + text + "</T>";
    }
  }
  EXPECT_EQ(std::string(m_processor.m_Document.GetXml()), expected + "</Root>");
}

TEST_F(XmlProcessorTest, ACopyAddsToTheSameTree) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  // The copy refers to the same document and the same current element, so both objects append
  // under one Root in the order of their calls.
  Processor copy(m_processor);
  copy.CreateTextElement("FromCopy", "1");
  m_processor.CreateTextElement("FromOriginal", "2");
  // This one never had Init called; the assignment alone gives it a document to write to.
  Processor assigned;
  assigned = copy;
  assigned.CreateElement("FromAssigned");
  const CString saved = Saved();
  EXPECT_EQ(saved,
            "<?xml version='1.0'?><Root><FromCopy>1</FromCopy><FromOriginal>2</FromOriginal><FromAssigned/></Root>");
  const std::string path = m_dir.File("copy.xml");
  copy.Save(path.c_str(), false);
  EXPECT_TRUE(IsWellFormedFile(path));
  EXPECT_EQ(CString(ReadFileBytes(path)), saved);
}

TEST_F(XmlProcessorTest, TheRelativeFlagJoinsTheCurrentDirectory) {
  // The directory is changed before Save because the flag joins the name with whatever directory
  // is current at the time of the call.
  ScopedCurrentDirectory here(m_dir.path());
  m_processor.Save("a.xml", true);
  EXPECT_TRUE(IsWellFormedFile(m_dir.File("a.xml")));
  Processor reader;
  reader.Init();
  EXPECT_EQ(reader.Load("a.xml", true), 1);
  EXPECT_EQ(reader.m_Document.GetDocumentElement().GetNodeName(), "Root");

  // Without the flag the name goes to the DOM as it is.
  ScopedCurrentDirectory root(std::filesystem::path(m_dir.path()).root_path().string());
  // A full path loads from any current directory.
  EXPECT_EQ(reader.Load(m_dir.File("a.xml").c_str(), false), 1);
  // The same relative name now points into the root directory, where there is no a.xml, so this
  // load gives 0.
  EXPECT_EQ(reader.Load("a.xml", true), 0);
}

TEST_F(XmlProcessorTest, AnUnreadableCurrentDirectoryFailsLoadAndSave) {
  KELMSHORE_POSIX_ONLY("the current directory of a process cannot be removed");
  const std::string gone = m_dir.File("gone");
  ASSERT_TRUE(std::filesystem::create_directory(gone));
  // The process has to be inside the directory before it is removed: POSIX lets the removal
  // succeed, and after it the path of the current directory can no longer be read.
  ScopedCurrentDirectory inside(gone);
  ASSERT_TRUE(std::filesystem::remove(gone));
  // The two report the same failure differently: Load returns 0, while Save throws E_FAIL.
  EXPECT_EQ(m_processor.Load("a.xml", true), 0);
  EXPECT_EQ(ThrownResult([&] { m_processor.Save("a.xml", true); }), E_FAIL);
}

TEST_F(XmlProcessorTest, LoadOfAMissingOrMalformedFileGivesZero) {
  Processor reader;
  reader.Init();
  EXPECT_EQ(reader.Load(m_dir.File("missing.xml").c_str(), false), 0);
  // The end tag of Root arrives while the inner element is still open, so the file exists but does
  // not parse. The caller gets the same 0 as for a missing file.
  WriteFileBytes(m_dir.File("bad.xml"), "<Root><open></Root>");
  EXPECT_EQ(reader.Load(m_dir.File("bad.xml").c_str(), false), 0);
}

TEST(XmlProcessorLifetime, InitStartsOverAndOperationsWithoutADocumentThrow) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out on lines of their own, indented with tabs");
  Processor processor;
  // No Init yet, so there is no document to start.
  EXPECT_EQ(ThrownResult([&] { processor.StartDocument("Root"); }), E_POINTER);
  processor.Init();
  processor.StartDocument("Root");
  // This copy holds a node of the first tree, which must keep that tree alive after the processor
  // has moved on.
  CXMLDOMElement oldRoot = processor.m_CurrentElement;
  processor.Init();  // the current element still names the old tree
  processor.StartDocument("Next");
  EXPECT_EQ(oldRoot.GetNodeName(), "Root");
  EXPECT_EQ(processor.m_Document.GetXml(), "<?xml version='1.0'?><Next/>");
}

// Each rebuild may take over the memory of the trees before it; whatever
// still holds a node of an old tree keeps that tree whole, in any order of
// letting go.
TEST(XmlProcessorLifetime, RebuildsLeaveTreesThatAreStillHeldAlone) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("get_xml lays the nodes out, so an element's xml is not the part of its document's");
  Processor processor;
  // Every call reuses the one processor, so Init drops its hold on the tree before; only an
  // element kept outside the lambda still holds that tree.
  auto build = [&](const char* root, int count) {
    processor.Init();
    processor.StartDocument(root);
    for (int i = 0; i < count; ++i) processor.CreateTextElementLong("Item", i);
    return processor.m_Document.GetXml().GetStdString();
  };
  const std::string first = build("First", 3000);
  CXMLDOMElement firstRoot = processor.m_CurrentElement;
  const std::string second = build("Second", 2000);
  CXMLDOMElement secondRoot = processor.m_CurrentElement;
  build("Third", 10);
  // The first tree is still held here, so the second goes while an older one stays.
  secondRoot = CXMLDOMElement();  // a tree let go before the one it followed
  build("Fourth", 4000);
  // An element's XML has no declaration, so the comparison starts at "<First>". Three later builds
  // must not have changed a byte of the 3000 items.
  EXPECT_EQ(firstRoot.GetXml().GetStdString(), first.substr(first.find("<First>")));
  firstRoot = CXMLDOMElement();
  const std::string fifth = build("Fifth", 5000);
  // "Fifth" and "Sixth" have five letters each, so equal counts must give documents of equal size,
  // whatever memory the second build took over.
  EXPECT_EQ(fifth.size(), build("Sixth", 5000).size());
  EXPECT_EQ(second.size(), build("Second", 2000).size());
}

}  // namespace
