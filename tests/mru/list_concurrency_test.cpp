#include <kelmshore/mru/mru_model.h>

#include "mru/list_fixture.h"
#include "platform/os_errors.h"
#include "mru/list_file.h"
#include "platform/file_lock.h"
#include "textlog/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kelmshore::detail::FileLock;
using kelmshore::test::Lines;
using kelmshore::test::StartChild;
using kelmshore::test::WaitChild;

using namespace std::chrono_literals;

// A pipe whose write end the parent closes to start all children at once,
// or a child writes to, to say how far it got.
class Pipe {
 public:
  Pipe() {
    if (::pipe(m_fds) != 0) m_fds[0] = m_fds[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseRead() { Close(m_fds[0]); }
  void CloseWrite() { Close(m_fds[1]); }
  bool Signal() { return ::write(m_fds[1], "x", 1) == 1; }
  bool WaitForSignal() {
    char byte = 0;
    return ::read(m_fds[0], &byte, 1) == 1;
  }
  void WaitForClose() {
    char byte = 0;
    while (::read(m_fds[0], &byte, 1) > 0) {
    }
  }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int m_fds[2];
};

class ListConcurrencyTest : public kelmshore::test::ListTest {};

TEST_F(ListConcurrencyTest, FourProgramsRecordingAtOnceLoseNothing) {
  constexpr int kPrograms = 4;
  constexpr int kModels = 8;
  const auto lineOf = [](int program, int model) {
    return std::string(model % 2 == 0 ? "1" : "0") + "/models/p" + std::to_string(program) + "/m" +
           std::to_string(model) + ".dat";
  };
  Pipe start;
  std::vector<pid_t> children;
  for (int p = 0; p < kPrograms; ++p) {
    children.push_back(StartChild([&] {
      start.CloseWrite();
      start.WaitForClose();
      CMRUModel list;
      for (int m = 0; m < kModels; ++m) list.UpdateMRUList(lineOf(p, m).c_str());
      return 0;
    }));
  }
  start.CloseWrite();
  for (pid_t child : children) EXPECT_EQ(WaitChild(child), 0);

  CMRUModel list;
  const Lines loaded = LoadedLines(list);
  std::set<std::string> expected;
  for (int p = 0; p < kPrograms; ++p) {
    for (int m = 0; m < kModels; ++m) expected.insert(lineOf(p, m));
  }
  EXPECT_EQ(std::set<std::string>(loaded.begin(), loaded.end()), expected);
  EXPECT_TRUE(std::is_partitioned(loaded.begin(), loaded.end(), [](const std::string& l) { return l[0] == '1'; }));
}

TEST_F(ListConcurrencyTest, ProgramKilledWhileSavingLeavesAWholeList) {
  // Long entries, so that one save takes several writes.
  const auto lineOf = [](int model) { return "0/models/" + std::string(2000, 'a') + std::to_string(model) + ".dat"; };
  std::set<std::string> known;
  Lines lines;
  for (int m = 0; m <= 40; ++m) known.insert(lineOf(m));
  for (int m = 0; m < 40; ++m) lines.push_back(lineOf(m));
  WriteList(Stored(lines));

  // Each round kills a program that updates the list over and over, at a
  // later point of an update than the round before.
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Pipe progress;
    const pid_t child = StartChild([&] {
      progress.CloseRead();
      CMRUModel list;
      for (int update = 0;; ++update) {
        list.UpdateMRUList(lineOf(update % 41).c_str());
        progress.Signal();
      }
      return 0;
    });
    ASSERT_GT(child, 0);
    progress.CloseWrite();
    ASSERT_TRUE(progress.WaitForSignal());
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(progress.WaitForSignal());
    const auto oneUpdate = std::chrono::steady_clock::now() - first;
    std::this_thread::sleep_for(oneUpdate * round / kRounds);
    ::kill(child, SIGKILL);
    EXPECT_EQ(WaitChild(child), -1);

    CMRUModel list;
    const Lines loaded = LoadedLines(list);
    ASSERT_EQ(loaded.size(), 40u);
    for (const std::string& line : loaded) ASSERT_EQ(known.count(line), 1u) << line.substr(0, 40) << "...";
  }

  CMRUModel list;
  list.UpdateMRUList("1/models/after.dat");  // the dead programs' lock is gone
  EXPECT_EQ(LoadedLines(list).front(), "1/models/after.dat");
}

TEST_F(ListConcurrencyTest, UpdateWaitsForTheLockForABoundedTime) {
  const std::string lockName = kelmshore::detail::ListLockName(CMRUModel().GetFileName()).GetStdString();
  // Starts a program that holds the list's lock for a while; returns once it does.
  const auto holdLock = [&](std::chrono::milliseconds holdFor) {
    Pipe held;
    const pid_t child = StartChild([&] {
      held.CloseRead();
      FileLock lock;
      if (lock.Acquire(lockName, 0ms) != 0) return 1;
      held.Signal();
      std::this_thread::sleep_for(holdFor);
      return 0;
    });
    held.CloseWrite();
    return held.WaitForSignal() ? child : -1;
  };
  CMRUModel list;
  const pid_t brief = holdLock(300ms);
  ASSERT_GT(brief, 0);
  list.UpdateMRUList("1/models/waited.dat");
  EXPECT_EQ(WaitChild(brief), 0);
  EXPECT_EQ(ReadList(), Stored({"1/models/waited.dat"}));

  const pid_t stuck = holdLock(1h);
  ASSERT_GT(stuck, 0);
  list.UpdateMRUList("1/models/given-up.dat");
  EXPECT_EQ(ReadList(), Stored({"1/models/waited.dat"}));
  ::kill(stuck, SIGKILL);
  WaitChild(stuck);

  list.UpdateMRUList("1/models/after.dat");  // the lock died with its holder
  EXPECT_EQ(ReadList(), Stored({"1/models/after.dat", "1/models/waited.dat"}));
}

TEST(FileLockTest, SecondHolderWaitsAndThenGivesUp) {
  kelmshore::test::TempDir dir;
  const std::string name = dir.File("list.lock");
  FileLock second;
  {
    FileLock first;
    ASSERT_EQ(first.Acquire(name, 0ms), 0);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_TRUE(kelmshore::detail::IsSharingViolation(second.Acquire(name, 20ms)));
    EXPECT_FALSE(second.IsHeld());
  }
  EXPECT_EQ(second.Acquire(name, 0ms), 0);
  FileLock elsewhere;
  EXPECT_EQ(elsewhere.Acquire(dir.File("missing/list.lock"), 0ms), kelmshore::detail::kErrorPathNotFound);
}

}  // namespace
