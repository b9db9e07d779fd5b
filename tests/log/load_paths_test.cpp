// The two ways a load goes: a logger whose readers are the library's own
// reads the records straight from the text, with a document that builds its
// tree when looked at; one that replaces any operation the load reaches
// reads the built tree. Both must give the same records and document.
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/path_logger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kelmshore::test::Describe;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::ScopedThreadLocale;
using kelmshore::test::PathLogger;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

// Each line defines a PathLogger that replaces a single operation, so a failing row points at one
// operation. The parameters come twice, first with their types and then as bare names, and the two
// lists must agree in names and order. A replacement has to keep the operation's result as it was,
// because the tests compare these loggers field by field with the plain PathLogger.
REPLACING_LOGGER(InitLogger, void, Init, (), ())
REPLACING_LOGGER(LoadCallLogger, int, Load, (const char* name, bool relative), (name, relative))
REPLACING_LOGGER(DocumentElementLogger, int, ReadDocumentElement, (CXMLDOMElement & e), (e))
REPLACING_LOGGER(ModelLogger, int, ReadModelNode, (CXMLDOMNode & n), (n))
REPLACING_LOGGER(ErrorsLogger, int, ReadErrorsNode, (CXMLDOMNode & n, CLogErrors& e), (n, e))
REPLACING_LOGGER(ErrorLogger, int, ReadErrorNode, (CXMLDOMNode & n, CLogError& e), (n, e))
// Not reached by the load: the text is read.
REPLACING_LOGGER(ModelsLogger, int, ReadModelsNode, (CXMLDOMNode & n), (n))
REPLACING_LOGGER(CreateErrorLogger, int, CreateErrorNode, (CXMLDOMNode & n, CLogError* e), (n, e))

// What a load leaves: its result, the records, the current model, the
// document as it serializes and saves, and the parse error's reason.
struct Loaded {
  int result = 0;
  std::string models;
  std::string current;
  std::string xml;
  std::string saved;
  std::string reason;
  // True when the records came from the text and the tree was left unbuilt. ExpectSame leaves this
  // field out, since it is the one that may differ between the two paths; the tests check it on
  // its own.
  bool deferred = false;
};

// Loads once and then collects what the load left, in an order that matters: Deferred is asked
// first, because saving or serializing looks at the document and can build the tree. The texts are
// copied into std::string, so the result outlives the logger. savedCopy must name a file other
// than the one being loaded, or the save would replace input that another logger still has to
// read.
Loaded LoadWith(PathLogger& logger, const std::string& savedCopy) {
  Loaded loaded;
  loaded.result = logger.LoadLogs();
  loaded.deferred = logger.Deferred();
  loaded.models = Describe(logger.Models());
  loaded.current = logger.CurrentName();
  CXMLDOMDocument2& document = logger.Document();
  loaded.reason = std::string(document.GetParseError().GetReason());
  // Saved first, while a deferred tree is still unbuilt.
  try {
    document.Save(savedCopy.c_str());
    loaded.saved = ReadFileBytes(savedCopy);
  } catch (CComException* e) {
    e->Delete();
    // The marker keeps a failed save apart from one that wrote an empty file. If neither path can
    // save a document, the two results still compare equal.
    loaded.saved = "(save failed)";
  }
  // Serialized last, since asking for the XML is a look at the document and would end the deferred
  // state that the save above is meant to meet.
  loaded.xml = std::string(document.GetXml());
  return loaded;
}

// The comparison is symmetric, so the first test can pass its reference, itself read from the
// text, as the second argument. EXPECT rather than ASSERT lets one run show every field that
// differs, and the label names the row, as the loops set no trace.
void ExpectSame(const Loaded& text, const Loaded& tree, const std::string& label) {
  EXPECT_EQ(text.result, tree.result) << label;
  EXPECT_EQ(text.models, tree.models) << label;
  EXPECT_EQ(text.current, tree.current) << label;
  EXPECT_EQ(text.xml, tree.xml) << label;
  EXPECT_EQ(text.saved, tree.saved) << label;
  EXPECT_EQ(text.reason, tree.reason) << label;
}

// Stays within what is read from the text while still asking something of the reader: single
// quotes in the declaration, an instruction before the root, an empty Errors element and
// references in a description. The line end is written as references 13 and 10 because a raw CR
// would send the load to the tree.
const char kPlainLog[] =
    "<?xml version='1.0' encoding='utf-8'?><?xml-stylesheet type=\"text/xsl\" href=\"x.xslt\"?>"
    "<Models><Model><Name>first</Name><Status>Complete</Status><ErrorCount>1</ErrorCount>"
    "<WarningCount>1</WarningCount><Errors><Error><Type>1</Type><Level>2</Level><Description>a &lt;b&gt; "
    "&amp; &#13;&#10;c</Description></Error><Error><Type>2</Type><Level>3</Level><Description>x</Description>"
    "</Error></Errors></Model><Model><Name>second</Name><Status>Not Complete</Status><ErrorCount>0</ErrorCount>"
    "<WarningCount>0</WarningCount><Errors/></Model></Models>";

// Loads one file through the plain PathLogger, then through each replacing logger, and compares
// every result with the first. Deferred tells which path was taken, so the test fails when a
// replacement is bypassed and also when replacing an operation outside the load costs the text
// path.
TEST(LoadPathsTest, OnlyTheLibrarysOwnReadersReadTheText) {
  TempDir dir;
  const std::string file = dir.File("log.xml");
  WriteFileBytes(file, kPlainLog);
  PathLogger reference(file);
  const Loaded expected = LoadWith(reference, dir.File("reference.xml"));
  // Without this check the comparisons below could set one tree read against another and show
  // nothing about the text.
  EXPECT_TRUE(expected.deferred);
  // A fixed string ties the reference to the real content: two paths wrong in the same way would
  // still pass ExpectSame. Complete gives s1 and Not Complete s0, and 1/2 is Type 1 with Level 2.
  EXPECT_EQ(expected.models, "first s1 w1 e1 [1/2:a <b> & \r\nc;2/3:x;] | second s0 w0 e0 []");

  struct Case {
    const char* name;
    // A factory, so that a logger exists only while its own row runs. The lambdas hold file by
    // reference, and file, declared before the table, outlives them.
    std::function<std::unique_ptr<PathLogger>()> make;
    bool readsText;
  };
  const std::vector<Case> cases = {
      {"Init", [&] { return std::make_unique<InitLogger>(file); }, false},
      {"Load", [&] { return std::make_unique<LoadCallLogger>(file); }, false},
      {"ReadDocumentElement", [&] { return std::make_unique<DocumentElementLogger>(file); }, false},
      {"ReadModelNode", [&] { return std::make_unique<ModelLogger>(file); }, false},
      {"ReadErrorsNode", [&] { return std::make_unique<ErrorsLogger>(file); }, false},
      {"ReadErrorNode", [&] { return std::make_unique<ErrorLogger>(file); }, false},
      {"ReadModelsNode", [&] { return std::make_unique<ModelsLogger>(file); }, true},
      {"CreateErrorNode", [&] { return std::make_unique<CreateErrorLogger>(file); }, true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<PathLogger> logger = c.make();
    // Each row saves under its own name, which leaves log.xml unchanged for the next logger.
    const Loaded loaded = LoadWith(*logger, dir.File(std::string(c.name) + ".xml"));
    EXPECT_EQ(loaded.deferred, c.readsText) << c.name;
    // A replaced operation is called where the load reaches it.
    if (!c.readsText) {
      EXPECT_GT(logger->calls, 0) << c.name;
    }
    ExpectSame(loaded, expected, c.name);
  }
}

// Documents of every shape the reader meets: those of the plain kind are
// read from the text, the others fall back to the tree; either way the
// result is the tree reader's.
TEST(LoadPathsTest, BothPathsReadEveryDocumentAlike) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  struct Case {
    const char* label;
    std::string text;
    // Names the path, not success: a root other than Models is read from the text although such a
    // log does not load.
    bool readsText;
  };
  // In the first row the last child wins at every level: Name is b, and the second Errors replaces
  // the first, which leaves "b s1 w0 e7 [0/0:only;]". The UTF-16 row passes its length, 20 bytes
  // for the two-byte mark and nine characters of two bytes, because a string built from the
  // pointer alone would end at the first zero.
  const std::vector<Case> cases = {
      {"names in any case, repeated children, last wins",
       head + "<models><MODEL><name>a</name><Name>b</Name><status>complete</status><errorcount>7</errorcount>"
              "<Errors><error><TYPE>1</TYPE><type>2</type><level>5</level><description>d</description></error>"
              "</Errors><errors><Error><Description>only</Description></Error></errors></MODEL></models>",
       true},
      {"missing nodes and empty texts",
       head + "<Models><Model><Errors><Error/><Error><Type/><Level></Level><Description/></Error></Errors></Model>"
              "<Model/></Models>",
       true},
      {"numbers past int, signs, blanks, letters",
       head + "<Models><Model><ErrorCount> -12x</ErrorCount><WarningCount>99999999999</WarningCount><Errors>"
              "<Error><Type>99999999999</Type><Level>-99999999999</Level></Error>"
              "<Error><Type> 3</Type><Level>+4</Level></Error><Error><Type>1x</Type><Level>0012</Level></Error>"
              "<Error><Type>1234567890</Type><Level>000000001</Level></Error></Errors></Model></Models>",
       true},
      {"text split by elements, unknown elements, deeper Error",
       head + "<Models><Other><Model><Name>no</Name></Model></Other><Model><Name>a<b>x</b>c<i/>d</Name><Errors>"
              "<Group><Error><Description>no</Description></Error></Group><Error><Description>p<q>r</q>s"
              "</Description><Type>1<x/>2</Type><Extra><Type>9</Type></Extra></Error></Errors></Model></Models>",
       true},
      {"white space kept, references",
       head + "<Models> <Model>\n<Name>  &#x41;&#66;&apos;&quot; </Name>"
              "\t<Errors> <Error><Description>\t \n</Description></Error> </Errors>"
              "</Model>\n</Models>\n<?after the root?>  ",
       true},
      {"characters past ASCII",
       head + "<Models><Model><Name>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80</Name>"
              "</Model></Models>",
       true},
      {"no declaration", "<Models><Model><Name>a</Name></Model></Models>", true},
      {"root not Models", head + "<Log><Model><Name>a</Name></Model></Log>", true},
      {"a comment", head + "<Models><Model><Name>a</Name><!-- c --></Model></Models>", false},
      {"a CDATA section", head + "<Models><Model><Name><![CDATA[a<b]]></Name></Model></Models>", false},
      {"an attribute", head + "<Models><Model id=\"1\"><Name>a</Name></Model></Models>", false},
      {"a name past ASCII", head + "<Models><Model><N\xC3\xA4me>a</N\xC3\xA4me><Name>b</Name></Model></Models>", false},
      {"a prefixed name", head + "<Models xmlns:p=\"u\"><p:Model/><Model><Name>a</Name></Model></Models>", false},
      {"a raw CR", head + "<Models><Model><Name>a\r\nb</Name></Model></Models>", false},
      {"a control character", head + "<Models><Model><Name>a\x01</Name></Model></Models>", false},
      {"broken UTF-8", head + "<Models><Model><Name>a\xC3</Name></Model></Models>", false},
      {"an instruction in the root", head + "<Models><?pi x?><Model><Name>a</Name></Model></Models>", false},
      {"zeros past the root", head + "<Models><Model><Name>a</Name></Model></Models>" + std::string(4, '\0'), false},
      {"a code page",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Models><Model><Name>caf\xE9</Name></Model>"
       "</Models>",
       false},
      {"UTF-16", std::string("\xFF\xFE<\0M\0o\0d\0e\0l\0s\0/\0>\0", 20), false},
      {"a byte-order mark", "\xEF\xBB\xBF" + head + "<Models><Model><Name>a</Name></Model></Models>", true},
      {"not well formed", head + "<Models><Model><Name>a</Model></Models>", false},
      {"an undefined entity", head + "<Models><Model><Name>&nbsp;</Name></Model></Models>", false},
      {"a reference to no character", head + "<Models><Model><Name>&#0;</Name></Model></Models>", false},
      {"]]> in text", head + "<Models><Model><Name>a]]>b</Name></Model></Models>", false},
      {"two roots", head + "<Models/><Models/>", false},
      {"a declaration naming another encoding",
       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
       "<Models><Model><Name>a</Name></Model></Models>",
       true},
      {"empty file", "", false},
  };
  TempDir dir;
  const std::string file = dir.File("log.xml");
  // Records hold their text in the active code page, so the same documents are read under several;
  // the row with characters past ASCII converts differently from one to the next.
  for (const char* locale : {"C", "C.UTF-8", "ja_JP.SJIS"}) {
    ScopedThreadLocale active(locale);
    if (!active.Active()) {
      std::printf("skipped %s: %s\n", locale, active.Missing().c_str());
      // A locale the machine lacks is reported and passed over, so the remaining ones still run.
      continue;
    }
    for (const Case& c : cases) {
      // One file serves every row. Both loggers load it before the next write, and their copies go
      // to text.xml and tree.xml, so the second load meets the same bytes as the first.
      WriteFileBytes(file, c.text);
      PathLogger text(file);
      // Replacing ReadErrorNode, which the load reaches, is what forces this logger onto the tree.
      ErrorLogger tree(file);
      // Models already held stay, and the loaded ones follow.
      text.Models().m_List.AddTail(CLogModel());
      tree.Models().m_List.AddTail(CLogModel());
      const std::string label = std::string(c.label) + " in " + locale;
      const Loaded fromText = LoadWith(text, dir.File("text.xml"));
      const Loaded fromTree = LoadWith(tree, dir.File("tree.xml"));
      EXPECT_EQ(fromText.deferred, c.readsText) << label;
      // Guards the comparison: if this logger read the text too, ExpectSame would compare a path
      // with itself.
      EXPECT_FALSE(fromTree.deferred) << label;
      ExpectSame(fromText, fromTree, label);
    }
  }
}

// A logger that loaded from the text saves its records as one that read
// the tree, and a second load gives them back.
TEST(LoadPathsTest, ALoadedLogSavesAndLoadsAgain) {
  TempDir dir;
  // Two files with the same content, since AddLog saves to the file its logger loaded. On a shared
  // file the second logger would overwrite the first one's output before the comparison.
  WriteFileBytes(dir.File("text.xml"), kPlainLog);
  WriteFileBytes(dir.File("tree.xml"), kPlainLog);
  PathLogger text(dir.File("text.xml"));
  ErrorLogger tree(dir.File("tree.xml"));
  ASSERT_TRUE(text.LoadLogs());
  ASSERT_TRUE(tree.LoadLogs());
  // Has to hold before AddLog, or the byte comparison below would only set two tree reads side by
  // side.
  ASSERT_TRUE(text.Deferred());
  ASSERT_TRUE(text.AddLog("more", 2, 1));
  ASSERT_TRUE(tree.AddLog("more", 2, 1));
  EXPECT_EQ(ReadFileBytes(dir.File("text.xml")), ReadFileBytes(dir.File("tree.xml")));
  // A new logger starts with no models, so what it describes comes from the saved file alone,
  // including the added message, which counts as an error because its type is 2.
  PathLogger again(dir.File("text.xml"));
  ASSERT_TRUE(again.LoadLogs());
  EXPECT_EQ(Describe(again.Models()), Describe(text.Models()));
}

}  // namespace
