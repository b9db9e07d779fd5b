// Loggers on several threads at once, each with its own file: nothing is
// shared between them, so every file comes out whole.
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;

// Each thread writes its own file in a shared directory, and the files are read back only after
// all threads have ended.
TEST(LogThreadsTest, EightThreadsEachWithItsOwnLogger) {
  TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kMessages = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The number t is captured by value, since the loop changes it while the thread runs; dir
    // outlives the threads and can be a reference.
    threads.emplace_back([&dir, t] {
      TestLogger logger(dir.File("thread" + std::to_string(t) + ".xml"));
      logger.AddModelNode(CString(("model " + std::to_string(t)).c_str()));
      for (int i = 0; i < kMessages; ++i) {
        // Types alternate 1, 2, 1, 2, so 60 messages give 30 warnings and 30 errors.
        logger.AddLog(CString((std::to_string(t) + ":" + std::to_string(i)).c_str()), 1 + i % 2, t);
      }
      logger.SetModelStatus(1);
      // Setting the status writes nothing, so s1 reaches the file only through this save.
      logger.SaveLogs();
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    TestLogger reader(dir.File("thread" + std::to_string(t) + ".xml"));
    ASSERT_TRUE(reader.LoadLogs()) << t;
    std::string messages;
    for (int i = 0; i < kMessages; ++i) {
      messages += std::to_string(1 + i % 2) + "/" + std::to_string(t) + ":" + std::to_string(t) + ":" +
                  std::to_string(i) + ";";
    }
    EXPECT_EQ(kelmshore::test::Describe(reader.Models()),
              "model " + std::to_string(t) + " s1 w30 e30 [" + messages + "]");
  }
}

}  // namespace
