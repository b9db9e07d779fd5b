// Programs killed at 100 different moments of a run of logged messages: the
// processing log always loads, and holds the messages saved before the one
// under way, or those and that one, never a torn or empty file.
#include "platform/fault_injection.h"
#include "platform/file_replace.h"

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/kill_at_moment.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

using kelmshore::test::ChildEnd;
using kelmshore::test::CountFileOperations;
using kelmshore::test::Describe;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::RunKilledAtMoment;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;

constexpr int kMessages = 40;
constexpr int kMoments = 100;

std::string Message(int i) { return "message " + std::to_string(i) + " " + std::string(200, 'x'); }

void WriteInitialLog(const std::string& name) {
  std::filesystem::remove(name);
  TestLogger logger(name);
  logger.AddModelNode("/models/part.dat");
  for (int i = 0; i < 10; ++i) logger.AddLog(("earlier " + std::to_string(i)).c_str(), 1, 0);
}

std::string LoadedModels(const std::string& name) {
  TestLogger logger(name);
  if (!logger.LoadLogs()) return "(does not load)";
  return Describe(logger.Models());
}

// Arguments: the log's file name.
KELMSHORE_CHILD_ENTRY(LogMessagesToKill) {
  TestLogger logger(arguments.at(0));
  logger.LoadLogs();
  for (int i = 0; i < kMessages; ++i) logger.AddLog(Message(i).c_str(), i % 3, i);
  return 0;
}

TEST(LogCrashTest, KilledSavesLeaveAWholePrefixOfTheMessages) {
  TempDir dir;
  const std::string name = dir.File("processing.xml");

  // The log after each message, and the moment at which each message starts.
  WriteInitialLog(name);
  std::vector<std::string> states = {LoadedModels(name)};
  std::vector<int> starts;
  {
    TestLogger logger(name);
    int moments = CountFileOperations([&] { ASSERT_TRUE(logger.LoadLogs()); });
    for (int i = 0; i < kMessages; ++i) {
      starts.push_back(moments);
      moments += CountFileOperations([&] { logger.AddLog(Message(i).c_str(), i % 3, i); });
      states.push_back(LoadedModels(name));
    }
    ASSERT_GE(moments, kMoments) << "too few moments in the messages";
  }
  int kept = 0;
  int replaced = 0;
  int leftovers = 0;
  std::set<std::string> seen;
  for (int moment = 1; moment <= kMoments; ++moment) {
    SCOPED_TRACE("killed before file operation " + std::to_string(moment));
    WriteInitialLog(name);
    ASSERT_EQ(RunKilledAtMoment(moment, "LogMessagesToKill", {name}), ChildEnd::Killed);
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
      if (item.path() != name) leftovers += std::filesystem::remove(item.path()) ? 1 : 0;
    }
    std::size_t underway = 0;
    while (underway + 1 < starts.size() && starts[underway + 1] < moment) ++underway;
    const std::string now = LoadedModels(name);
    ASSERT_TRUE(now == states[underway] || now == states[underway + 1]) << "a torn or lost log";
    (now == states[underway] ? kept : replaced) += 1;
    seen.insert(now);
  }
  // The last operation of a save is its rename, so a kill after it lands
  // before the next message: the kills must span many messages instead.
  EXPECT_GT(seen.size(), 10u);
  std::cout << "processing log crashes: " << kMoments << " kills, " << kept << " kept the old log, " << replaced
            << " had the new one, " << seen.size() << " different logs, 0 torn, " << leftovers
            << " temporary files left by the killed saves\n";
}

// Kills the program at the first write of a save, where its temporary file
// exists; stands in for a file system without unnamed files when asked.
class KillAtFirstWrite : public kelmshore::detail::FaultInjector {
 public:
  explicit KillAtFirstWrite(bool unnamed) : m_unnamed(unnamed) {}
  int BeforeFileOperation(kelmshore::detail::FileOperation operation) override {
    if (operation == kelmshore::detail::FileOperation::Write) kelmshore::test::KillThisProcess();
    return 0;
  }
  bool OffersUnnamedFiles() override { return m_unnamed; }

 private:
  bool m_unnamed;
};

class NoUnnamedFiles : public kelmshore::detail::FaultInjector {
 public:
  int BeforeFileOperation(kelmshore::detail::FileOperation) override { return 0; }
  bool OffersUnnamedFiles() override { return false; }
};

// Arguments: the log's file name, "unnamed" or "named".
KELMSHORE_CHILD_ENTRY(LogOneMessageAndDie) {
  TestLogger logger(arguments.at(0));
  logger.LoadLogs();
  KillAtFirstWrite killer(arguments.at(1) == "unnamed");
  const kelmshore::detail::ScopedFaultInjection injection(killer);
  logger.AddLog("the message under way", 1, 0);
  return 0;
}

// However many saves die, at most the temporary file of the last one is
// left beside the log (none where the file system has unnamed files), and
// the next save removes it, though never that of a save still running.
TEST(LogCrashTest, KilledSavesLeaveNothingThatAccumulates) {
  // Windows has no unnamed files: its temporary file is marked to go with
  // the handle instead, and a named one never survives its save.
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary files" : "named temporary files");
    TempDir dir;
    const std::string name = dir.File("processing.xml");
    WriteInitialLog(name);
    const std::string stored = ReadFileBytes(name);
    for (int kill = 0; kill < 20; ++kill) {
      kelmshore::test::ChildProcess child =
          kelmshore::test::StartChild("LogOneMessageAndDie", {name, unnamed ? "unnamed" : "named"});
      child.Wait();
      ASSERT_TRUE(child.WasKilled());
    }
    const auto entries = [&] { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); };
    EXPECT_EQ(ReadFileBytes(name), stored);
    EXPECT_LE(entries(), unnamed || kelmshore::test::kOnWindows ? 1 : 2);
    if (kelmshore::test::kOnWindows) continue;  // the rest is about the names POSIX leaves

    NoUnnamedFiles named;
    const kelmshore::detail::ScopedFaultInjection injection(named);
    {
      kelmshore::detail::AtomicReplacement running(name);
      ASSERT_EQ(running.Create(), 0);
      TestLogger logger(name);
      ASSERT_TRUE(logger.LoadLogs());
      logger.AddLog("the next message", 1, 0);
      EXPECT_TRUE(kelmshore::test::PathExists(running.TempPath())) << "a running save's file taken for a leftover";
      EXPECT_EQ(entries(), 2);
    }
    EXPECT_EQ(entries(), 1);
  }
}

}  // namespace
