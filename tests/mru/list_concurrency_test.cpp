#include <kelmshore/mru/mru_model.h>

#include "mru/list_fixture.h"
#include "platform/os_errors.h"
#include "mru/list_file.h"
#include "platform/file_lock.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelmshore::detail::FileLock;
using kelmshore::test::Lines;
using kelmshore::test::ChildProcess;
using kelmshore::test::StartChild;
using kelmshore::test::TempDir;

using namespace std::chrono_literals;

// Children say how far they got by creating marker files, which the
// parent waits for: the same on every platform.
void Mark(const std::string& marker) { kelmshore::test::WriteFileBytes(marker, ""); }

bool WaitForMark(const std::string& marker) {
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!kelmshore::test::PathExists(marker)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string SharedLine(int program, int model) {
  return std::string(model % 2 == 0 ? "1" : "0") + "/models/p" + std::to_string(program) + "/m" +
         std::to_string(model) + ".dat";
}

// Long entries, so that one save takes several writes.
std::string LongLine(int model) { return "0/models/" + std::string(2000, 'a') + std::to_string(model) + ".dat"; }

constexpr int kPrograms = 4;
constexpr int kModels = 8;

// Arguments: the program's number.
KELMSHORE_CHILD_ENTRY(RecordEightModels) {
  CMRUModel list;
  for (int m = 0; m < kModels; ++m) list.UpdateMRUList(SharedLine(std::stoi(arguments.at(0)), m).c_str());
  return 0;
}

// Arguments: a marker file's prefix; marks each finished update, updates until killed.
KELMSHORE_CHILD_ENTRY(UpdateUntilKilled) {
  CMRUModel list;
  for (int update = 0;; ++update) {
    list.UpdateMRUList(LongLine(update % 41).c_str());
    if (update < 2) Mark(arguments.at(0) + std::to_string(update));
  }
}

// Arguments: the lock's name, a marker file, the milliseconds to hold the lock.
KELMSHORE_CHILD_ENTRY(HoldTheListLock) {
  FileLock lock;
  if (lock.Acquire(arguments.at(0), 0ms) != 0) return 1;
  Mark(arguments.at(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(std::stoll(arguments.at(2))));
  return 0;
}

class ListConcurrencyTest : public kelmshore::test::ListTest {};

TEST_F(ListConcurrencyTest, FourProgramsRecordingAtOnceLoseNothing) {
  std::vector<ChildProcess> children;
  for (int p = 0; p < kPrograms; ++p) children.push_back(StartChild("RecordEightModels", {std::to_string(p)}));
  for (ChildProcess& child : children) EXPECT_EQ(child.Wait(), 0);

  CMRUModel list;
  const Lines loaded = LoadedLines(list);
  std::set<std::string> expected;
  for (int p = 0; p < kPrograms; ++p) {
    for (int m = 0; m < kModels; ++m) expected.insert(SharedLine(p, m));
  }
  EXPECT_EQ(std::set<std::string>(loaded.begin(), loaded.end()), expected);
  EXPECT_TRUE(std::is_partitioned(loaded.begin(), loaded.end(), [](const std::string& l) { return l[0] == '1'; }));
}

TEST_F(ListConcurrencyTest, ProgramKilledWhileSavingLeavesAWholeList) {
  std::set<std::string> known;
  Lines lines;
  for (int m = 0; m <= 40; ++m) known.insert(LongLine(m));
  for (int m = 0; m < 40; ++m) lines.push_back(LongLine(m));
  WriteList(Stored(lines));

  // Each round kills a program that updates the list over and over, at a
  // later point of an update than the round before.
  constexpr int kRounds = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const TempDir markers;
    const std::string updated = markers.File("updated-");
    ChildProcess child = StartChild("UpdateUntilKilled", {updated});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(WaitForMark(updated + "0"));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForMark(updated + "1"));
    const auto oneUpdate = std::chrono::steady_clock::now() - first;
    std::this_thread::sleep_for(oneUpdate * round / kRounds);
    child.Kill();
    EXPECT_EQ(child.Wait(), -1);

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
  const TempDir markers;
  // Starts a program that holds the list's lock for a while; returns once it does.
  const auto holdLock = [&](const char* marker, std::chrono::milliseconds holdFor) {
    ChildProcess child = StartChild("HoldTheListLock", {lockName, markers.File(marker), std::to_string(holdFor.count())});
    EXPECT_TRUE(WaitForMark(markers.File(marker)));
    return child;
  };
  CMRUModel list;
  ChildProcess brief = holdLock("brief", 300ms);
  ASSERT_TRUE(brief.Started());
  list.UpdateMRUList("1/models/waited.dat");
  EXPECT_EQ(brief.Wait(), 0);
  EXPECT_EQ(ReadList(), Stored({"1/models/waited.dat"}));

  ChildProcess stuck = holdLock("stuck", 1h);
  ASSERT_TRUE(stuck.Started());
  list.UpdateMRUList("1/models/given-up.dat");
  EXPECT_EQ(ReadList(), Stored({"1/models/waited.dat"}));
  stuck.Kill();
  stuck.Wait();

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
