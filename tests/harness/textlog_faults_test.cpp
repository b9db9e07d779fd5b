// The text log under injected faults and a full disk: a failed open is a
// result and cuts nothing, a failed write or close reaches the caller as
// CFileException*, and the file holds the whole lines written before it.
#include <kelmshore/textlog/log_file.h>

#include "support/file_faults.h"
#include "support/small_file_system.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using kelmshore::detail::FileOperation;
using kelmshore::detail::ScopedFaultInjection;
using kelmshore::test::FaultPlan;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

constexpr char kOld[] = "old run\r\n";
constexpr char kFirst[] = "Warning: first\r\n";
constexpr char kSecond[] = "Error  : second\r\n";

struct Step {
  int result;         // -1 when the step throws
  std::string bytes;  // the file right after the step
};

struct LogFaultCase {
  FileOperation operation;
  int nth;
  std::vector<Step> steps;  // two marked messages, then the close
};

TEST(TextLogFaultTest, ErrorsReachTheCallerAndTheFileHoldsWhatWasWrittenBefore) {
  const std::string both = std::string(kFirst) + kSecond;
  const LogFaultCase cases[] = {
      // The failed open is retried by the next write, which starts the file afresh.
      {FileOperation::Open, 1, {{0, kOld}, {1, kSecond}, {1, kSecond}}},
      {FileOperation::Write, 1, {{-1, ""}, {1, kSecond}, {1, kSecond}}},
      {FileOperation::Write, 2, {{1, kFirst}, {-1, kFirst}, {1, kFirst}}},
      {FileOperation::Close, 1, {{1, kFirst}, {1, both}, {-1, both}}},
  };
  for (const LogFaultCase& c : cases) {
    for (const int error : kelmshore::test::kInjectedErrors) {
      SCOPED_TRACE(std::string(kelmshore::test::NameOf(c.operation)) + " " + std::to_string(c.nth) +
                   " fails with error " + std::to_string(error));
      TempDir dir;
      const std::string name = dir.File("run.log");
      WriteFileBytes(name, kOld);
      CLogFile log;
      log.SetFileName(name.c_str());
      const std::function<int()> steps[] = {
          [&] { return log.WriteLog("first", CLogFile::MsgWarning); },
          [&] { return log.WriteLog("second", CLogFile::MsgError); },
          [&] { return log.CloseFile(), 1; },
      };
      FaultPlan plan(c.operation, c.nth, error);
      const ScopedFaultInjection injection(plan);
      for (std::size_t i = 0; i < c.steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        int result = -1;
        try {
          result = steps[i]();
        } catch (CFileException* e) {
          kelmshore::test::ExpectInjectedError(e, error);
        }
        EXPECT_EQ(result, c.steps[i].result);
        // Held without sharing until the close: the size, then the bytes.
        EXPECT_EQ(kelmshore::test::FileSize(name), c.steps[i].bytes.size());
      }
      EXPECT_EQ(ReadFileBytes(name), c.steps.back().bytes);
      EXPECT_TRUE(plan.Fired());
    }
  }
}

// A full disk stops a write inside a line. The file keeps whole lines: it is
// cut back to where that line began, or, where it cannot be cut, the next
// message begins a line of its own; the failure reaches the caller either way.
TEST(TextLogFaultTest, AFullDiskLeavesWholeLines) {
  struct Case {
    std::size_t room;    // bytes the log may take before the disk is full
    std::size_t length;  // each message's text; the lines are the prefix, the text and CR LF
    bool cuts;           // false: cutting the file fails as well
  };
  const Case cases[] = {
      {4096, 89, true},
      {4096, 89, false},
      // One line longer than the buffer: its head was in the file before the write that failed.
      {20480, 30000, true},
      {20480, 30000, false},
  };
  constexpr std::size_t kFiller = 4096;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + "-byte messages into " + std::to_string(c.room) + " bytes" +
                 (c.cuts ? "" : ", the cut failing"));
    kelmshore::test::SmallFileSystem disk(c.room + kFiller);
    KELMSHORE_REQUIRE(disk);
    WriteFileBytes(disk.File("filler"), std::string(kFiller, 'f'));
    const std::string name = disk.File("run.log");
    const std::string line = "Warning: " + std::string(c.length, 'm') + "\r\n";
    const std::size_t whole = c.room / line.size();

    FaultPlan plan(FileOperation::SetLength, c.cuts ? 0 : 1, kelmshore::detail::kErrorDeviceIo);
    const ScopedFaultInjection injection(plan);
    CLogFile log;
    log.SetFileName(name.c_str());
    std::size_t written = 0;
    try {
      for (; written <= whole; ++written) log.WriteLog(CString('m', static_cast<int>(c.length)), CLogFile::MsgWarning);
    } catch (CFileException* e) {
      EXPECT_EQ(e->m_cause, CFileException::diskFull);
      e->Delete();
    }
    EXPECT_EQ(written, whole);
    std::string expected;
    for (std::size_t i = 0; i < whole; ++i) expected += line;
    if (!c.cuts) expected += line.substr(0, c.room - expected.size());
    EXPECT_EQ(ReadFileBytes(name), expected);

    std::filesystem::remove(disk.File("filler"));
    EXPECT_EQ(log.WriteLog("next", CLogFile::MsgError), 1);
    log.CloseFile();
    if (!c.cuts) expected += "\r\n";
    EXPECT_EQ(ReadFileBytes(name), expected + "Error  : next\r\n");
    EXPECT_EQ(plan.Fired(), !c.cuts);
  }
}

}  // namespace
