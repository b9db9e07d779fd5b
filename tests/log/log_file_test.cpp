// The log file on disk: the bytes the writer produces, files other tools
// wrote, and a program killed while it saves.
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/child_process.h"
#include "support/system_dom.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using kelmshore::test::Describe;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;

const std::string kFixtures = KELMSHORE_FIXTURES_DIR "/log/";

TEST(LogFileTest, WriterProducesTheDocumentInItsOrder) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("save writes line ends after the declaration and the stylesheet instruction");
  TempDir dir;
  const std::string file = dir.File("run.xml");
  TestLogger logger(file);
  logger.AddModelNode("pump");
  logger.AddLog("a < b & \"c\"", 1, 2);
  logger.AddLog("", 2, -1);
  logger.SetModelStatus(7);
  logger.Models().m_List.AddTail(CLogModel());
  logger.Models().m_List.GetTail().m_strName = "valve";
  logger.Models().m_List.GetTail().m_nStatus = -3;
  logger.SaveLogs();
  EXPECT_EQ(ReadFileBytes(file),
            "<?xml version='1.0' encoding='utf-8'?>"
            "<?xml-stylesheet type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"?>"
            "<Models><Model><Name>pump</Name><Status>Complete</Status><ErrorCount>1</ErrorCount>"
            "<WarningCount>1</WarningCount><Errors>"
            "<Error><Type>1</Type><Level>2</Level><Description>a &lt; b &amp; \"c\"</Description></Error>"
            "<Error><Type>2</Type><Level>-1</Level><Description></Description></Error>"
            "</Errors></Model>"
            "<Model><Name>valve</Name><Status>Not Complete</Status><ErrorCount>0</ErrorCount>"
            "<WarningCount>0</WarningCount><Errors/></Model></Models>");

  TestLogger reader(file);
  ASSERT_TRUE(reader.LoadLogs());
  EXPECT_EQ(Describe(reader.Models()), "pump s1 w1 e1 [1/2:a < b & \"c\";2/-1:;] | valve s0 w0 e0 []");
  EXPECT_EQ(reader.CurrentName(), "valve");
}

TEST(LogFileTest, TextKeepsItsBytesInTheCodePage) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("text it loads keeps CR LF: line ends are not normalised to LF");
  const struct {
    const char* locale;
    const char* name;
  } cases[] = {{"en_US.CP1252", "caf\xE9 \x80"}, {"ja_JP.SJIS", "\x95\x5C\x8E\xA6"}, {"C.UTF-8", "caf\xC3\xA9"}};
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    TempDir dir;
    TestLogger logger(dir.File("text.xml"));
    logger.AddModelNode(c.name);
    logger.AddLog("line one\r\nline two\ttab", 1, 1);
    TestLogger reader(dir.File("text.xml"));
    ASSERT_TRUE(reader.LoadLogs()) << c.locale;
    EXPECT_EQ(Describe(reader.Models()), std::string(c.name) + " s0 w1 e0 [1/1:line one\r\nline two\ttab;]")
        << c.locale;
  });
  // Windows has one code page per process: the others cannot apply there.
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

// Under Shift-JIS a backslash and a tilde are written as themselves, as a
// program on the other platform (code page 932) writes and reads them.
TEST(LogFileTest, ShiftJisKeepsBackslashesAndTildes) {
  KELMSHORE_REQUIRE_LOCALE(locale, "ja_JP.SJIS");
  TempDir dir;
  const std::string file = dir.File("sjis.xml");
  const struct {
    const char* narrow;
    const char* written;
  } cases[] = {
      {"C:\\models\\\x95\x5C.dat", "C:\\models\\\xE8\xA1\xA8.dat"},  // a kanji with a trail byte of 0x5C
      {"~\\\x87\x40", "~\\\xE2\x91\xA0"},                            // NEC's circled one
  };
  for (const auto& c : cases) {
    TestLogger logger(file);
    logger.AddModelNode(c.narrow);
    logger.AddLog(c.narrow, 1, 1);
    const std::string bytes = ReadFileBytes(file);
    EXPECT_NE(bytes.find(std::string("<Name>") + c.written + "</Name>"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(std::string("<Description>") + c.written + "</Description>"), std::string::npos) << bytes;
    TestLogger reader(file);
    ASSERT_TRUE(reader.LoadLogs());
    EXPECT_EQ(Describe(reader.Models()), std::string(c.narrow) + " s0 w1 e0 [1/1:" + c.narrow + ";]");
  }
}

// The model's name holds an e with an acute accent, read in the active code page.
TEST(LogFileTest, ReadsFilesOtherToolsWrote) {
  const struct {
    const char* locale;
    const char* accented;
  } pages[] = {{"C.UTF-8", "\xC3\xA9"}, {"en_US.CP1252", "\xE9"}, {"ja_JP.SJIS", "?"}};
  const auto coverage = kelmshore::test::ForEachLocale(pages, [](const auto& page) {
    const std::string expected = std::string("pump ") + page.accented + " s1 w1 e1 [1/2:low flow;2/3:no outlet;]";
    for (const char* name : {"indented.xml", "crlf_bom.xml", "utf16le.xml"}) {
      TestLogger logger(kFixtures + name);
      ASSERT_TRUE(logger.LoadLogs()) << name;
      EXPECT_EQ(Describe(logger.Models()), expected) << page.locale << ", " << name;
    }
  });
  // Windows has one code page per process: the others cannot apply there.
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

// Arguments: the log's file name. Logs messages until killed.
KELMSHORE_CHILD_ENTRY(LogWithoutEnd) {
  TestLogger logger(arguments.at(0));
  logger.AddModelNode("pump");
  for (int i = 0;; ++i) logger.AddLog(CString(std::to_string(i).c_str()), 1, 1);
}

// A child logs messages without end; the parent kills it at different
// moments. The file must always load and hold a whole prefix of the messages.
TEST(LogFileTest, KilledWhileSavingLeavesALoadableLog) {
  TempDir dir;
  const std::string file = dir.File("killed.xml");
  int loaded = 0;
  for (int round = 0; round < 25; ++round) {
    std::filesystem::remove(file);
    kelmshore::test::ChildProcess child = kelmshore::test::StartChild("LogWithoutEnd", {file});
    ASSERT_TRUE(child.Started());
    // From the first save on: a child program may take long to start.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (round > 0 && !kelmshore::test::PathExists(file) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + round * 700));
    child.Kill();
    child.Wait();

    if (!kelmshore::test::PathExists(file)) continue;  // killed before the first save
    TestLogger reader(file);
    ASSERT_TRUE(reader.LoadLogs()) << "round " << round;
    const CLogModel& model = reader.Models().m_List.GetHead();
    int expected = 0;
    for (POSITION pos = model.m_Errors.m_List.GetHeadPosition(); pos != nullptr; ++expected) {
      ASSERT_EQ(model.m_Errors.m_List.GetNext(pos).m_strDescription, std::to_string(expected).c_str());
    }
    EXPECT_EQ(model.m_nWarningCount, expected);
    ++loaded;
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
