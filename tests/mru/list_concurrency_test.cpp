#include <kelmshore/mru/mru_model.h>

#include "mru/list_fixture.h"
#include "platform/os_errors.h"
#include "mru/list_file.h"
#include "platform/file_lock.h"
#include "support/child_process.h"
#include "support/throwaway_user.h"
#include "support/special_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using kelmshore::detail::FileLock;
using kelmshore::test::Lines;
using kelmshore::test::Mark;
using kelmshore::test::WaitForMark;
using kelmshore::test::ChildProcess;
using kelmshore::test::StartChild;
using kelmshore::test::TempDir;

using namespace std::chrono_literals;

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

TEST_F(ListConcurrencyTest, UpdateWaitsForTheLockForABoundedTimeThenGoesOnWithoutIt) {
  const CString listName = CMRUModel().GetFileName();
  const std::string lockName = kelmshore::detail::ListLockName(listName).GetStdString();
  const TempDir markers;
  // Starts a program that holds the list's lock for a while; returns once it does.
  const auto holdLock = [&](const char* marker, std::chrono::milliseconds holdFor) {
    ChildProcess child =
        StartChild("HoldTheListLock", {lockName, markers.File(marker), std::to_string(holdFor.count())});
    EXPECT_TRUE(WaitForMark(markers.File(marker)));
    return child;
  };
  CMRUModel list;
  ChildProcess brief = holdLock("brief", 300ms);
  ASSERT_TRUE(brief.Started());
  list.UpdateMRUList("1/models/waited.dat");
  EXPECT_EQ(brief.Wait(), 0);
  EXPECT_EQ(ReadList(), Stored({"1/models/waited.dat"}));

  // A holder that never lets go (hung, or another user's) costs the wait,
  // never the entry. UpdateMRUList waits its full bound; a short one shows the same.
  ChildProcess stuck = holdLock("stuck", 1h);
  ASSERT_TRUE(stuck.Started());
  kelmshore::detail::UpdateListFile(listName, 40, "1/models/past-the-wait.dat", 50ms);
  EXPECT_EQ(ReadList(), Stored({"1/models/past-the-wait.dat", "1/models/waited.dat"}));
  stuck.Kill();
  stuck.Wait();

  list.UpdateMRUList("1/models/after.dat");  // the lock died with its holder
  EXPECT_EQ(ReadList(), Stored({"1/models/after.dat", "1/models/past-the-wait.dat", "1/models/waited.dat"}));
}

// Arguments: a user's name, a file; 0 when that user cannot open the file.
KELMSHORE_CHILD_ENTRY(CannotOpenAsUser) {
  if (!kelmshore::test::BecomeUser(arguments.at(0))) return 2;
  std::ifstream file(arguments.at(1));
  return file.is_open() ? 1 : 0;
}

// Arguments: a user's name, the lock's name, what to put there ("held": a
// lock file of the user's, held; "link": a link to a file yet to be), the
// link's target, a marker made once it is in place. Runs until killed.
KELMSHORE_CHILD_ENTRY(SquatTheListLock) {
  if (!kelmshore::test::BecomeUser(arguments.at(0))) return 2;
  FileLock lock;
  if (arguments.at(2) == "held") {
    if (lock.Acquire(arguments.at(1), 0ms) != 0) return 3;
  } else {
    std::error_code error;
    std::filesystem::create_symlink(arguments.at(3), arguments.at(1), error);
    if (error) return 3;
  }
  Mark(arguments.at(4));
  std::this_thread::sleep_for(1h);
  return 0;
}

// Another user who may read the product folder, or write it, cannot take
// the lock: the lock file is the user's alone, and one that is not the
// user's is passed over.
class ListLockOfOtherUsersTest : public kelmshore::test::ListTest {
 protected:
  void SetUp() override {
    kelmshore::test::ListTest::SetUp();
    if (!m_other.Usable()) GTEST_SKIP() << m_other.Missing();
    // Open to everyone down to the product folder.
    std::filesystem::path folder = m_folder;
    for (folder = folder.parent_path(); folder.string().size() >= m_dir.path().size(); folder = folder.parent_path()) {
      std::filesystem::permissions(folder, std::filesystem::perms::all);
    }
    std::filesystem::permissions(m_markers.path(), std::filesystem::perms::all);
  }

  std::string LockName() const { return kelmshore::detail::ListLockName(CMRUModel().GetFileName()).GetStdString(); }

  kelmshore::test::ThrowawayUser m_other;
  TempDir m_markers;
};

TEST_F(ListLockOfOtherUsersTest, CannotOpenTheLockFile) {
  // As an update makes it, and as an earlier version left it, readable by all.
  for (const bool leftReadable : {false, true}) {
    SCOPED_TRACE(leftReadable ? "left readable" : "made by an update");
    std::filesystem::remove(LockName());
    if (leftReadable) {
      kelmshore::test::WriteFileBytes(LockName(), "");
      std::filesystem::permissions(LockName(),
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                       std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    }
    CMRUModel().UpdateMRUList("1/models/pump.dat");
    EXPECT_EQ(kelmshore::test::RunInChild("CannotOpenAsUser", {m_other.Name(), LockName()}), 0);
  }
}

TEST_F(ListLockOfOtherUsersTest, LockFileOfAnotherUserIsPassedOver) {
  const std::string target = m_dir.File("made-through-the-link");
  for (const char* squat : {"held", "link"}) {
    SCOPED_TRACE(squat);
    std::filesystem::remove(ListPath());
    std::filesystem::remove(LockName());
    const std::string marker = m_markers.File(squat);
    ChildProcess squatter = StartChild("SquatTheListLock", {m_other.Name(), LockName(), squat, target, marker});
    ASSERT_TRUE(WaitForMark(marker));

    // Recorded at once, nothing made where the link points, and programs
    // of this user still queue on a lock of their own.
    const auto start = std::chrono::steady_clock::now();
    CMRUModel().UpdateMRUList("1/models/first.dat");
    EXPECT_LT(std::chrono::steady_clock::now() - start, kelmshore::detail::kListLockWait);
    EXPECT_FALSE(kelmshore::test::PathExists(target));
    std::vector<ChildProcess> children;
    for (int p = 0; p < kPrograms; ++p) children.push_back(StartChild("RecordEightModels", {std::to_string(p)}));
    for (ChildProcess& child : children) EXPECT_EQ(child.Wait(), 0);

    std::set<std::string> expected{"1/models/first.dat"};
    for (int p = 0; p < kPrograms; ++p) {
      for (int m = 0; m < kModels; ++m) expected.insert(SharedLine(p, m));
    }
    CMRUModel list;
    list.SetParameters(0, 2 * static_cast<long>(expected.size()));
    const Lines loaded = LoadedLines(list);
    EXPECT_EQ(std::set<std::string>(loaded.begin(), loaded.end()), expected);
    EXPECT_TRUE(std::filesystem::is_symlink(LockName()) || std::filesystem::is_regular_file(LockName()));
    squatter.Kill();
    squatter.Wait();
  }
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

TEST(FileLockTest, TakesOnlyARegularFileOfItsOwn) {
  KELMSHORE_POSIX_ONLY("mode bits, FIFOs and links of anyone's are POSIX's");
  namespace fs = std::filesystem;
  const TempDir dir;
  {
    FileLock lock;
    ASSERT_EQ(lock.Acquire(dir.File("new.lock"), 0ms), 0);
    EXPECT_EQ(fs::status(dir.File("new.lock")).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
  }
  fs::create_symlink(dir.File("target"), dir.File("link.lock"));
  ASSERT_TRUE(kelmshore::test::MakeFifo(dir.File("fifo.lock")));
  fs::create_directory(dir.File("folder.lock"));
  for (const char* name : {"link.lock", "fifo.lock", "folder.lock"}) {
    FileLock lock;
    EXPECT_EQ(lock.Acquire(dir.File(name), 0ms), kelmshore::detail::kErrorNotOwnLockFile) << name;
  }
  EXPECT_FALSE(kelmshore::test::PathExists(dir.File("target")));
}

}  // namespace
