#include <kelmshore/textlog/log_file.h>

#include <kelmshore/platform/file.h>

#include "platform/os_errors.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using kelmshore::test::PathExists;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::RunInChild;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

struct LineCase {
  const char* what;
  std::function<int(CLogFile&)> write;
  std::string bytes;
};

TEST(CLogFileTest, LineFormats) {
  const LineCase cases[] = {
      {"warning", [](CLogFile& f) { return f.WriteLog("abc", CLogFile::MsgWarning); }, "Warning: abc\r\n"},
      {"error", [](CLogFile& f) { return f.WriteLog("abc", CLogFile::MsgError); }, "Error  : abc\r\n"},
      {"other kind", [](CLogFile& f) { return f.WriteLog("abc", static_cast<CLogFile::MsgType>(2)); }, "abc\r\n"},
      {"negative kind", [](CLogFile& f) { return f.WriteLog("abc", static_cast<CLogFile::MsgType>(-1)); }, "abc\r\n"},
      {"empty error", [](CLogFile& f) { return f.WriteLog("", CLogFile::MsgError); }, "Error  : \r\n"},
      {"line feed inside a message", [](CLogFile& f) { return f.WriteLog("a\nb", CLogFile::MsgWarning); },
       "Warning: a\r\nb\r\n"},
      {"a message ends at a NUL", [](CLogFile& f) { return f.WriteLog(CString("a\0b", 3), CLogFile::MsgWarning); },
       "Warning: a\r\n"},
      {"long message", [](CLogFile& f) { return f.WriteLog(CString('x', 300) + "\ny", CLogFile::MsgError); },
       "Error  : " + std::string(300, 'x') + "\r\ny\r\n"},
      {"free line", [](CLogFile& f) { return f.WriteString("a\nb"); }, "a\r\nb\r\n"},
      {"carriage return kept", [](CLogFile& f) { return f.WriteString("a\r"); }, "a\r\r\n"},
      {"blank line", [](CLogFile& f) { return f.WriteBlankLine(); }, "\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir.File("run.log");
    CLogFile log;
    log.SetFileName(name.c_str());
    EXPECT_EQ(c.write(log), 1);
    log.CloseFile();
    EXPECT_EQ(ReadFileBytes(name), c.bytes);
  }
}

TEST(CLogFileTest, WithoutANameNothingIsWritten) {
  TempDir dir;
  CLogFile log;
  EXPECT_EQ(log.OpenFile1(), 0);
  EXPECT_EQ(log.WriteLog("abc", CLogFile::MsgError), 0);
  EXPECT_EQ(log.WriteString("abc"), 0);
  EXPECT_EQ(log.WriteBlankLine(), 0);
  log.CloseFile();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CLogFileTest, EveryOpenStartsTheFileEmpty) {
  TempDir dir;
  const std::string name = dir.File("run.log");
  WriteFileBytes(name, "old content\r\n");
  CLogFile log;
  ASSERT_EQ(log.OpenFile(name.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(name), "");

  log.WriteString("one");
  log.CloseFile();
  log.CloseFile();  // closing twice does nothing
  EXPECT_EQ(ReadFileBytes(name), "one\r\n");
  log.WriteString("two");  // reopens the stored name, from empty
  log.CloseFile();
  EXPECT_EQ(ReadFileBytes(name), "two\r\n");
}

TEST(CLogFileTest, FailedOpenKeepsTheNameAndIsRetriedByEveryWrite) {
  TempDir dir;
  const std::string folder = dir.File("later");
  const std::string name = folder + "/run.log";
  CLogFile log;
  EXPECT_EQ(log.OpenFile(name.c_str()), 0);
  EXPECT_EQ(log.WriteString("lost"), 0);
  EXPECT_FALSE(PathExists(name));

  std::filesystem::create_directory(folder);
  EXPECT_EQ(log.WriteString("kept"), 1);
  log.CloseFile();
  EXPECT_EQ(ReadFileBytes(name), "kept\r\n");
}

// Arguments: the log's name, then "marked" to write a marked message and
// one more free line. Dies with the log open, as a killed program does.
KELMSHORE_CHILD_ENTRY(LogThenDie) {
  CLogFile log;
  log.SetFileName(arguments.at(0).c_str());
  log.WriteString("free");
  log.WriteBlankLine();
  if (arguments.size() > 1) {
    log.WriteLog("marked", CLogFile::MsgError);
    log.WriteString("tail");
  }
  kelmshore::test::KillThisProcess();
}

// What is flushed is what a killed program leaves; while it runs, the file
// is held exclusively, and on Windows nobody else may read it.
TEST(CLogFileTest, OnlyMarkedMessagesAreFlushed) {
  const struct {
    const char* what;
    kelmshore::test::ChildArguments more;
    const char* bytes;
  } cases[] = {
      {"free lines only", {}, ""},
      {"a marked message, then a free line", {"marked"}, "free\r\n\r\nError  : marked\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir.File("run.log");
    kelmshore::test::ChildArguments arguments = {name};
    arguments.insert(arguments.end(), c.more.begin(), c.more.end());
    kelmshore::test::ChildProcess child = kelmshore::test::StartChild("LogThenDie", arguments);
    ASSERT_TRUE(child.Started());
    child.Wait();
    EXPECT_TRUE(child.WasKilled());
    EXPECT_EQ(ReadFileBytes(name), c.bytes);
  }

  TempDir dir;
  const std::string name = dir.File("run.log");
  {
    CLogFile log;
    log.SetFileName(name.c_str());
    log.WriteLog("marked", CLogFile::MsgError);
    log.WriteString("tail");
  }  // the destructor writes out the rest
  EXPECT_EQ(ReadFileBytes(name), "Error  : marked\r\ntail\r\n");
}

TEST(CLogFileTest, OpeningAgainClosesTheHeldFileFirst) {
  TempDir dir;
  const std::string first = dir.File("first.log");
  const std::string second = dir.File("second.log");
  CLogFile log;
  ASSERT_EQ(log.OpenFile(first.c_str()), 1);
  log.WriteString("buffered");
  ASSERT_EQ(log.OpenFile(second.c_str()), 1);
  EXPECT_EQ(ReadFileBytes(first), "buffered\r\n");

  CLogFile other;  // the first file is no longer held
  EXPECT_EQ(other.OpenFile(first.c_str()), 1);
}

// Arguments: the log's name. Exits with what OpenFile gives.
KELMSHORE_CHILD_ENTRY(OpenTheLog) {
  CLogFile other;
  return other.OpenFile(arguments.at(0).c_str());
}

TEST(CLogFileTest, SecondOpenerIsRefusedWhileTheFirstHoldsTheFile) {
  TempDir dir;
  const std::string name = dir.File("run.log");
  CLogFile holder;
  holder.SetFileName(name.c_str());
  ASSERT_EQ(holder.WriteLog("held", CLogFile::MsgWarning), 1);

  CLogFile second;
  EXPECT_EQ(second.OpenFile(name.c_str()), 0);
  EXPECT_EQ(second.WriteString("intruder"), 0);
  const int childOpened = RunInChild("OpenTheLog", {name});
  EXPECT_EQ(childOpened, 0) << "another process opened a log held open";
  // The refusal is the system's, opening as the log does: a sharing
  // violation with the OS's own error.
  CStdioFile direct;
  CFileException error;
  EXPECT_FALSE(direct.Open(name.c_str(), CFile::modeCreate | CFile::modeReadWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  EXPECT_EQ(error.m_lOsError, kelmshore::detail::kErrorSharingViolation);

  // Read once the holder is gone: on Windows nobody may read it meanwhile.
  holder.CloseFile();
  EXPECT_EQ(ReadFileBytes(name), "Warning: held\r\n");  // the refused opens cut nothing
  EXPECT_EQ(second.WriteString("next"), 1);
}

// Arguments: the log's name.
KELMSHORE_CHILD_ENTRY(WriteTheLogPastALimit) {
  if (!kelmshore::test::LimitFileSize(16)) return 10;
  const std::string& name = arguments.at(0);
  CLogFile log;
  log.SetFileName(name.c_str());
  try {
    log.WriteLog(CString('x', 64), CLogFile::MsgError);
    return 1;
  } catch (CFileException* e) {
    const bool diskFull = e->m_cause == CFileException::diskFull;
    e->Delete();
    if (!diskFull) return 2;
  }
  // The torn line is cut away: the file holds whole lines only.
  if (kelmshore::test::FileSize(name) != 0) return 5;
  if (log.WriteString(CString('z', 32)) != 1) return 3;
  try {
    log.CloseFile();
    return 4;
  } catch (CFileException* e) {
    e->Delete();
  }
  if (kelmshore::test::FileSize(name) != 0) return 6;
  {
    CLogFile quiet;
    quiet.SetFileName(name.c_str());
    quiet.WriteString(CString('y', 64));
  }  // closing here fails too, silently
  return 0;
}

// Writes past a file size limit fail as a full disk does.
TEST(CLogFileTest, WriteErrorsReachTheCallerButNotFromTheDestructor) {
  KELMSHORE_POSIX_ONLY("a process cannot limit the size of the files it writes (the harness injects the same errors)");
  TempDir dir;
  const int outcome = RunInChild("WriteTheLogPastALimit", {dir.File("full.log")});
  EXPECT_EQ(outcome, 0);
}

}  // namespace
