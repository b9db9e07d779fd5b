// The processing log's saves under every fault the file layer can inject:
// the error reaches the caller as CComException*, the stored log is exactly
// as it was, no temporary file stays, and the next save writes it all.
#include <kelmshore/xml/com_exception.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/file_faults.h"
#include "support/test_support.h"
#include "support/throwaway_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using kelmshore::detail::FileOperation;
using kelmshore::detail::ScopedFaultInjection;
using kelmshore::test::Describe;
using kelmshore::test::FaultPlan;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;

struct SavePath {
  const char* name;
  std::function<void(TestLogger&)> save;
};

// A log of two models, the second current, saved by the logger itself.
void WriteStoredLog(const std::string& name) {
  TestLogger logger(name);
  logger.AddModelNode("/models/first.dat");
  for (int i = 0; i < 30; ++i) logger.AddLog(("checked part " + std::to_string(i)).c_str(), i % 3, i);
  logger.SetModelStatus(1);
  logger.ClearDocument();
  logger.SetFileName(name);
  logger.LoadLogs();
  logger.SetModelName("/models/second.dat");
  logger.AddLog("second model opened", 1, 0);
}

std::string LoadedModels(const std::string& name) {
  TestLogger logger(name);
  EXPECT_TRUE(logger.LoadLogs());
  return Describe(logger.Models());
}

std::size_t FilesIn(const std::string& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(LogFaultTest, FailedSavesReachTheCallerAndLeaveTheStoredLogAsItWas) {
  const SavePath paths[] = {
      {"AddLog", [](TestLogger& logger) { logger.AddLog("a message & <more>", 2, 3); }},
      {"SaveLogs", [](TestLogger& logger) { logger.SetModelStatus(1), logger.SaveLogs(); }},
      {"Save", [](TestLogger& logger) { logger.Save(logger.FileName(), false); }},
  };
  int rounds = 0;
  for (const SavePath& path : paths) {
    SCOPED_TRACE(path.name);
    TempDir dir;
    const std::string name = dir.File("processing.xml");
    WriteStoredLog(name);
    const std::string old = ReadFileBytes(name);

    // What the save and a following message write when nothing fails.
    FaultPlan counted;
    std::string saved;
    std::string afterNext;
    {
      TestLogger logger(name);
      ASSERT_TRUE(logger.LoadLogs());
      {
        const ScopedFaultInjection counting(counted);
        path.save(logger);
      }
      saved = ReadFileBytes(name);
      logger.AddLog("next message", 1, 1);
      afterNext = LoadedModels(name);
    }
    ASSERT_GT(counted.Operations().size(), 2u);

    rounds += kelmshore::test::ForEachFault(counted, [&](FileOperation operation, int nth, int error) {
      kelmshore::test::WriteFileBytes(name, old);
      TestLogger logger(name);
      ASSERT_TRUE(logger.LoadLogs());
      FaultPlan plan(operation, nth, error);
      bool thrown = false;
      {
        const ScopedFaultInjection injection(plan);
        try {
          path.save(logger);
        } catch (CComException* e) {
          EXPECT_TRUE(FAILED(e->m_hr));
          e->Delete();
          thrown = true;
        }
      }
      ASSERT_TRUE(plan.Fired());
      EXPECT_TRUE(thrown);
      EXPECT_EQ(ReadFileBytes(name), old);
      EXPECT_EQ(FilesIn(dir.path()), 1u) << "a temporary file stayed";

      logger.AddLog("next message", 1, 1);
      EXPECT_EQ(LoadedModels(name), afterNext);
    });
    EXPECT_NE(saved, old);
  }
  std::cout << "processing log faults: " << rounds << " rounds, 0 logs changed by a failed save\n";
}

#if !defined(_WIN32)

// A log this user may write but not read does not load, and the next save
// fails as other saves fail (CComException*) rather than replace its
// messages with the one logged: only a logger that could have loaded a log
// replaces it.
TEST(LogPlacementTest, ALogThatCannotBeReadIsNeverReplaced) {
  kelmshore::test::ThrowawayUser user;
  KELMSHORE_REQUIRE(user);
  TempDir dir;
  const std::string folder = user.MakeFolder(dir.path(), "own");
  ASSERT_FALSE(folder.empty());
  const std::string name = folder + "/processing.xml";
  {
    TestLogger logger(name);
    logger.AddModelNode("/models/part.dat");
    for (int i = 0; i < 3; ++i) logger.AddLog(("stored " + std::to_string(i)).c_str(), 1, 0);
  }
  ASSERT_EQ(::chown(name.c_str(), user.Uid(), user.Gid()), 0);
  ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
  const std::string stored = ReadFileBytes(name);
  const int outcome = user.Run([&] {
    TestLogger logger(name);
    if (logger.LoadLogs()) return 1;
    logger.AddModelNode("/models/next.dat");
    try {
      logger.AddLog("the one message", 1, 0);
    } catch (CComException* e) {
      e->Delete();
      return 0;
    }
    return 2;
  });
  EXPECT_EQ(outcome, 0) << "1: the log loaded, 2: the save reported nothing";
  EXPECT_EQ(ReadFileBytes(name), stored);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

#endif

}  // namespace
