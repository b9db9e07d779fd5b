// The text log under injected faults: a failed open is a result and cuts
// nothing, a failed write or close reaches the caller as CFileException*,
// and the file holds exactly what was written before the failure.
#include <kelmshore/textlog/log_file.h>

#include "support/file_faults.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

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

}  // namespace
