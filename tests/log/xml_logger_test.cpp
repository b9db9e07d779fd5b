/*
 * Runs a logger through its public calls and its replaceable hooks, and compares both its models
 * and the file it writes. Logging goes to the current model, which AddModelNode or SetModelName
 * creates and a load moves to the last model read. AddLog and SaveLogs write the file, while
 * changes of name or status wait for the next of them. Later tests derive loggers that replace
 * hooks for writing and reading one message, and the last one pins the order of the virtual
 * operations.
 */
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kelmshore::test::Describe;
using kelmshore::test::PathExists;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;
using kelmshore::test::WriteFileBytes;

TEST(XMLLoggerTest, WithoutCurrentModelNothingIsLogged) {
  TempDir dir;
  TestLogger logger(dir.File("run.xml"));
  // Without a current model there is no list to take the message, so the call reports failure and
  // no file appears.
  EXPECT_FALSE(logger.AddLog("lost", 1, 1));
  logger.SetModelStatus(1);
  EXPECT_EQ(Describe(logger.Models()), "");
  EXPECT_FALSE(PathExists(dir.File("run.xml")));

  // With no model current the name creates one; the second call below finds one and renames it
  // instead of adding another.
  EXPECT_TRUE(logger.SetModelName("pump"));
  EXPECT_EQ(logger.CurrentName(), "pump");
  EXPECT_FALSE(logger.AddModelNode("valve"));  // a model is current
  EXPECT_TRUE(logger.SetModelName("pump 2"));
  EXPECT_EQ(Describe(logger.Models()), "pump 2 s0 w0 e0 []");
  EXPECT_FALSE(PathExists(dir.File("run.xml")));  // nothing saved yet
}

TEST(XMLLoggerTest, AddLogCountsAndRewritesTheFile) {
  TempDir dir;
  const std::string file = dir.File("run.xml");
  TestLogger logger(file);
  ASSERT_TRUE(logger.AddModelNode("pump"));
  for (const char* text : {"w1", "w2", "w3"}) EXPECT_TRUE(logger.AddLog(text, 1, 2));
  EXPECT_TRUE(logger.AddLog("e1", 2, 3));
  EXPECT_TRUE(logger.AddLog("other", 5, 0));
  // Type 1 raises the warning count and type 2 the error count. Type 5 is kept in the list but
  // raises neither.
  EXPECT_EQ(Describe(logger.Models()), "pump s0 w3 e1 [1/2:w1;1/2:w2;1/2:w3;2/3:e1;5/0:other;]");

  const std::string afterLog = ReadFileBytes(file);
  logger.SetModelStatus(7);
  EXPECT_EQ(ReadFileBytes(file), afterLog);  // the status waits for the next save
  logger.SaveLogs();
  EXPECT_NE(ReadFileBytes(file), afterLog);

  TestLogger reader(file);
  ASSERT_TRUE(reader.LoadLogs());
  EXPECT_EQ(Describe(reader.Models()), "pump s1 w3 e1 [1/2:w1;1/2:w2;1/2:w3;2/3:e1;5/0:other;]");
}

TEST(XMLLoggerTest, LoadAppendsAndMakesTheLastModelCurrent) {
  TempDir dir;
  const std::string file = dir.File("two.xml");
  {
    TestLogger writer(file);
    writer.AddModelNode("first");
    writer.AddLog("a", 1, 1);
    // Adding to the list directly leaves "first" current in the writer; it is the load below that
    // makes "second" current.
    writer.Models().m_List.AddTail(CLogModel());
    writer.Models().m_List.GetTail().m_strName = "second";
    writer.SaveLogs();
  }
  TestLogger logger(file);
  ASSERT_TRUE(logger.LoadLogs());
  EXPECT_EQ(logger.CurrentName(), "second");
  EXPECT_FALSE(logger.AddModelNode("third"));
  EXPECT_TRUE(logger.AddLog("b", 2, 1));
  EXPECT_EQ(Describe(logger.Models()), "first s0 w1 e0 [1/1:a;] | second s0 w0 e1 [2/1:b;]");

  ASSERT_TRUE(logger.LoadLogs());  // a second load holds every model twice
  EXPECT_EQ(logger.Models().m_List.GetCount(), 4);
  logger.SaveLogs();
  // The doubled list is also what was saved: a fresh logger reads four models, not two.
  TestLogger reread(file);
  ASSERT_TRUE(reread.LoadLogs());
  EXPECT_EQ(reread.Models().m_List.GetCount(), 4);

  logger.ClearDocument();
  EXPECT_EQ(logger.FileName(), "");
  EXPECT_EQ(logger.CurrentName(), "(none)");
  EXPECT_EQ(Describe(logger.Models()), "");
  EXPECT_FALSE(logger.LoadLogs());  // the name must be set again
  EXPECT_TRUE(logger.AddModelNode("fresh"));
}

TEST(XMLLoggerTest, FailedLoadChangesNothing) {
  TempDir dir;
  TestLogger logger(dir.File("missing.xml"));
  // Adding a model writes no file, so the load below finds none and must leave this model and its
  // place as current alone.
  logger.AddModelNode("kept");
  EXPECT_FALSE(logger.LoadLogs());
  EXPECT_EQ(logger.CurrentName(), "kept");
  EXPECT_EQ(Describe(logger.Models()), "kept s0 w0 e0 []");
}

TEST(XMLLoggerTest, AssignmentKeepsLoggingToTheSamePosition) {
  TempDir dir;
  const std::string file = dir.File("copy.xml");
  TestLogger source(file);
  source.AddModelNode("one");
  source.Models().m_List.AddTail(CLogModel());
  source.Models().m_List.GetTail().m_strName = "two";
  source.SaveLogs();
  // Clearing and loading again is what makes "two" current. The clear also empties the file name,
  // so that has to be set before the load.
  source.ClearDocument();
  source.SetFileName(file);
  ASSERT_TRUE(source.LoadLogs());  // "two" is current

  TestLogger copy;
  copy = source;
  EXPECT_EQ(copy.CurrentName(), "two");
  EXPECT_EQ(copy.FileName(), file.c_str());
  // A list position is valid only in its own list. The copy therefore needs the matching position
  // in its copied list, or this message would not go to its own "two".
  copy.AddLog("only in the copy", 1, 1);
  EXPECT_EQ(Describe(source.Models()), "one s0 w0 e0 [] | two s0 w0 e0 []");
  EXPECT_EQ(Describe(copy.Models()), "one s0 w0 e0 [] | two s0 w1 e0 [1/1:only in the copy;]");

  // Assigning a logger without a current model must clear the position too, as the list it pointed
  // into has been replaced.
  TestLogger empty;
  copy = empty;
  EXPECT_EQ(copy.CurrentName(), "(none)");
}

}  // namespace

namespace {

// Derived loggers replace the hooks the way the product's programs do.
class TaggingLogger : public TestLogger {
 public:
  using TestLogger::TestLogger;
  // Counted for each logger over all its saves and loads, so a test can tell how often a hook ran.
  int errorNodesWritten = 0;
  int errorNodesRead = 0;

 protected:
  int CreateErrorNode(CXMLDOMNode& node, CLogError* error) override {
    ++errorNodesWritten;
    error->m_strDescription += " (tagged)";  // a copy: the logger's own message stays
    return TestLogger::CreateErrorNode(node, error);
  }
  int ReadErrorNode(CXMLDOMNode& node, CLogError& error) override {
    ++errorNodesRead;
    return TestLogger::ReadErrorNode(node, error);
  }
};

TEST(XMLLoggerTest, DerivedHooksTakeEffectInSaveAndLoad) {
  TempDir dir;
  TaggingLogger logger(dir.File("tagged.xml"));
  logger.AddModelNode("pump");
  logger.AddLog("one", 1, 1);
  logger.AddLog("two", 1, 1);
  EXPECT_EQ(logger.errorNodesWritten, 3);  // 1 + 2 messages over two saves
  // The tag reaches only the file. Were the stored message passed to the hook, the second save
  // would write "one (tagged) (tagged)".
  EXPECT_EQ(Describe(logger.Models()), "pump s0 w2 e0 [1/1:one;1/1:two;]");

  TaggingLogger reader(dir.File("tagged.xml"));
  ASSERT_TRUE(reader.LoadLogs());
  EXPECT_EQ(reader.errorNodesRead, 2);
  EXPECT_EQ(Describe(reader.Models()), "pump s0 w2 e0 [1/1:one (tagged);1/1:two (tagged);]");
}

// A hook that names elements from one buffer it rewrites, between the
// base's elements: each element keeps the name it was given, whichever of
// the tree's remembered names the buffer's pass has pushed out.
class BufferNamingLogger : public TestLogger {
 public:
  using TestLogger::TestLogger;

 protected:
  int CreateErrorNode(CXMLDOMNode& node, CLogError* error) override {
    // Both the contents and the buffer itself are short-lived: each pass overwrites the name, and
    // the array is gone when the hook returns.
    char name[8];
    for (int i = 0; i < 10; ++i) {
      std::snprintf(name, sizeof name, "X%d", i);
      // The returned element is not needed, since the call itself puts it into the tree, here
      // under Errors and ahead of the Error element.
      CreateTextElement(name, "");
    }
    return TestLogger::CreateErrorNode(node, error);
  }
};

TEST(XMLLoggerTest, NamesFromARewrittenBufferAndTheLogsOwnNamesStayApart) {
  TempDir dir;
  BufferNamingLogger logger(dir.File("named.xml"));
  logger.AddModelNode("pump");
  logger.AddLog("one", 1, 2);
  logger.AddLog("two", 3, 4);
  // The ten elements come before each message, so they appear twice in a file holding two
  // messages. Their empty text is written as a start and an end tag.
  const std::string extras =
      "<X0></X0><X1></X1><X2></X2><X3></X3><X4></X4><X5></X5><X6></X6><X7></X7><X8></X8><X9></X9>";
  const std::string text = ReadFileBytes(dir.File("named.xml"));
  EXPECT_NE(text.find("<Errors>" + extras +
                      "<Error><Type>1</Type><Level>2</Level><Description>one</Description></Error>" + extras +
                      "<Error><Type>3</Type><Level>4</Level><Description>two</Description></Error></Errors>"),
            std::string::npos)
      << text;
}

// A hook may hand the base a record of its own: the type and level the
// element lacks stay as the hook set them; the description does not.
class PrefillingLogger : public TestLogger {
 public:
  using TestLogger::TestLogger;

 protected:
  int ReadErrorNode(CXMLDOMNode& node, CLogError& error) override {
    error.m_nType = 7;
    error.m_nLevel = 8;
    error.m_strDescription = "preset";
    return TestLogger::ReadErrorNode(node, error);
  }
};

// In the first case Type is missing and stays 7, Level is read as 2, and the missing description
// replaces "preset" with an empty text. The Note of the last case shows that an unknown element is
// not taken for the description.
TEST(XMLLoggerTest, ReadErrorNodeKeepsTypeAndLevelTheElementLacks) {
  const struct {
    const char* error;
    const char* expected;
  } cases[] = {
      {"<Error><Level>2</Level></Error>", " s0 w0 e0 [7/2:;]"},
      {"<Error/>", " s0 w0 e0 [7/8:;]"},
      {"<Error><Type>1</Type><Note>preset</Note></Error>", " s0 w0 e0 [1/8:;]"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = dir.File("partial.xml");
    WriteFileBytes(file, std::string("<Models><Model><Errors>") + c.error + "</Errors></Model></Models>");
    PrefillingLogger logger(file);
    ASSERT_TRUE(logger.LoadLogs()) << c.error;
    EXPECT_EQ(Describe(logger.Models()), c.expected) << c.error;
  }
}

// Programs built against the logger's class layout call its hooks by slot.
// With the Itanium C++ ABI a pointer to a virtual member holds 1 + the
// slot's byte offset; the destructor takes the first two slots.
template <typename Member>
std::ptrdiff_t SlotOf(Member member) {
  // Such a pointer is two words, the slot value and an adjustment of the object's address; only
  // the first is read.
  static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t raw = 0;
  std::memcpy(&raw, &member, sizeof raw);
  // With 8-byte pointers, a raw value of 17 is byte offset 16 and so slot 2, the first one after
  // the destructor's two.
  return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

struct SlotProbe : XMLLogger {
  static std::vector<std::ptrdiff_t> Slots() {
    // The order of this list is the order expected in the table, so moving an entry here changes
    // what the test demands.
    return {SlotOf(&SlotProbe::StartDocument),
            SlotOf(&SlotProbe::Load),
            SlotOf(&SlotProbe::Save),
            SlotOf(&SlotProbe::Init),
            SlotOf(&SlotProbe::CreateComment),
            SlotOf(&SlotProbe::CreateElement),
            SlotOf(&SlotProbe::CreateTextElement),
            SlotOf(&SlotProbe::CreateTextElementLong),
            SlotOf(&SlotProbe::CreateTextElementBool),
            SlotOf(&SlotProbe::CreateTextElementFloat),
            SlotOf(&SlotProbe::ReadDocumentElement),
            SlotOf(&SlotProbe::ReadModelsNode),
            SlotOf(&SlotProbe::ReadModelNode),
            SlotOf(&SlotProbe::ReadErrorsNode),
            SlotOf(&SlotProbe::ReadErrorNode),
            SlotOf(&SlotProbe::CreateDocumentElement),
            SlotOf(&SlotProbe::CreateModelsNode),
            SlotOf(&SlotProbe::CreateModelNode),
            SlotOf(&SlotProbe::CreateErrorsNode),
            SlotOf(&SlotProbe::CreateErrorNode),
            SlotOf(&SlotProbe::UpdateDocumentElement),
            SlotOf(&SlotProbe::UpdateModelsNode),
            SlotOf(&SlotProbe::UpdateModelNode),
            SlotOf(&SlotProbe::UpdateErrorsNode),
            SlotOf(&SlotProbe::UpdateErrorNode)};
  }
};

TEST(XMLLoggerTest, VirtualOperationsKeepTheirSlots) {
  const std::vector<std::ptrdiff_t> slots = SlotProbe::Slots();
  // Index 0, StartDocument, must be in slot 2 and index 24, UpdateErrorNode, in slot 26. A virtual
  // member inserted between them would shift those after it and fail here.
  for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i], static_cast<std::ptrdiff_t>(i + 2)) << i;
}

}  // namespace
