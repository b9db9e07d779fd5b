// The recent models list's saves under every fault the file layer can
// inject: the stored list is either exactly as it was or exactly the new
// one, a write error reaches the caller, and no temporary file stays.
#include <kelmshore/mru/mru_model.h>
#include <kelmshore/platform/file.h>

#include "mru/list_fixture.h"
#include "support/app_data.h"
#include "support/file_faults.h"
#include "support/small_file_system.h"
#include "support/throwaway_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using kelmshore::detail::FileOperation;
using kelmshore::detail::ScopedFaultInjection;
using kelmshore::test::EntryArray;
using kelmshore::test::FaultPlan;
using kelmshore::test::Lines;

struct SavePath {
  const char* name;
  std::function<void(CMRUModel&)> save;
};

class ListFaultTest : public kelmshore::test::ListTest {
 protected:
  // Long entries, so that a save takes more than one read and one write.
  static Lines StoredLines() {
    Lines lines;
    for (int i = 0; i < 40; ++i)
      lines.push_back((i % 3 == 0 ? "1" : "0") + ("/models/" + std::string(600, 'a') + std::to_string(i) + ".dat"));
    return lines;
  }

  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_folder), {}));
  }
};

TEST_F(ListFaultTest, EverySaveKeepsTheOldListOrWritesTheNewOneWhole) {
  const Lines stored = StoredLines();
  const SavePath paths[] = {
      {"UpdateMRUList", [](CMRUModel& list) { list.UpdateMRUList("0/models/new.dat"); }},
      {"SaveFile",
       [&](CMRUModel& list) {
         EntryArray entries = Entries(Lines(stored.begin() + 1, stored.end()));
         list.SaveFile(entries);
       }},
      {"RemoveFromMRUList", [&](CMRUModel& list) { list.RemoveFromMRUList(stored[5].c_str()); }},
  };
  int rounds = 0;
  int kept = 0;
  int replaced = 0;
  for (const SavePath& path : paths) {
    const std::string old = Stored(stored);
    WriteList(old);
    CMRUModel list;
    FaultPlan counter;
    {
      const ScopedFaultInjection injection(counter);
      path.save(list);
    }
    const std::string fresh = ReadList();
    ASSERT_NE(fresh, old) << path.name;
    ASSERT_GT(counter.Count(FileOperation::Write), 1) << path.name;

    rounds += kelmshore::test::ForEachFault(counter, [&](FileOperation operation, int nth, int error) {
      SCOPED_TRACE(path.name);
      WriteList(old);
      FaultPlan plan(operation, nth, error);
      bool thrown = false;
      try {
        const ScopedFaultInjection injection(plan);
        path.save(list);
      } catch (CFileException* e) {
        thrown = true;
        kelmshore::test::ExpectInjectedError(e, error);
      }
      EXPECT_TRUE(plan.Fired());
      const std::string now = ReadList();
      EXPECT_TRUE(now == old || now == fresh) << "a torn list";
      (now == old ? kept : replaced) += 1;
      EXPECT_EQ(FilesInFolder(), 2u) << "a temporary file was left";  // the list and its lock

      // What each kind of failure may do: an open or a close that fails
      // before anything is written leaves the list silently, one that the
      // save does not need changes nothing; reads, writes, syncs and renames
      // of the save are reported, with the list as it was.
      switch (operation) {
        case FileOperation::Open: EXPECT_FALSE(thrown); break;
        case FileOperation::Close: EXPECT_FALSE(thrown && now == fresh); break;
        case FileOperation::Sync:
          // The folder's sync comes after the rename: reported, the new list in place.
          EXPECT_TRUE(thrown);
          EXPECT_TRUE(now == old || nth == counter.Count(FileOperation::Sync));
          break;
        default:
          EXPECT_TRUE(thrown);
          EXPECT_EQ(now, old);
          break;
      }
    });
  }
  std::cout << "list faults: " << rounds << " rounds, " << kept << " kept the old list, " << replaced
            << " wrote the new one, 0 torn\n";
}

#if !defined(_WIN32)

constexpr char kStoredList[] = "1/models/kept.dat\r\n";
constexpr char kUpdatedList[] = "1/models/kept.dat\r\n0/models/new.dat\r\n";

// The product folder under base, holding the list and its lock, all owned
// by the given user.
std::string PrepareListFolder(const std::string& base, unsigned uid, unsigned gid) {
  const kelmshore::test::ScopedAppDataBase home(base);
  char folder[MAX_PATH] = {};
  if (GetAppDataPath(folder) < 0) return std::string();
  std::filesystem::create_directories(folder);
  kelmshore::test::WriteFileBytes(std::string(folder) + "veltranex.mru", kStoredList);
  kelmshore::test::WriteFileBytes(std::string(folder) + "veltranex.mru.lock", "");
  for (const auto& item : std::filesystem::recursive_directory_iterator(base)) {
    ::chown(item.path().c_str(), uid, gid);
  }
  return folder;
}

// The list is written even where no temporary file can be made beside it
// (its folder read-only, its file system out of inodes), in place, as a
// plain rewrite would; only a list that cannot be written either stays.
TEST(ListPlacementTest, AListThatMayBeWrittenIsSavedWhereNoTemporaryFileCanBeMade) {
  {
    SCOPED_TRACE("out of inodes");
    kelmshore::test::SmallFileSystem small(1 << 20, 64);
    KELMSHORE_REQUIRE(small);
    const std::string& base = small.Folder();
    const std::string folder = PrepareListFolder(base, ::geteuid(), ::getegid());
    ASSERT_FALSE(folder.empty());
    for (int i = 0;; ++i) {
      const int fd = ::open((folder + "filler" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
      if (fd < 0) break;
      ::close(fd);
    }
    const kelmshore::test::ScopedAppDataBase home(base);
    CMRUModel list;
    list.UpdateMRUList("0/models/new.dat");
    EXPECT_EQ(kelmshore::test::ReadFileBytes(folder + "veltranex.mru"), kUpdatedList);
  }
  kelmshore::test::ThrowawayUser user;
  KELMSHORE_REQUIRE(user);
  struct Case {
    const char* name;
    mode_t listMode;
    const char* expected;
  };
  const Case cases[] = {
      {"read-only folder", 0644, kUpdatedList},
      {"read-only folder and list", 0444, kStoredList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelmshore::test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string folder = PrepareListFolder(dir.path(), user.Uid(), user.Gid());
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(::chmod((folder + "veltranex.mru").c_str(), c.listMode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const kelmshore::test::ScopedAppDataBase home(dir.path());
    const int outcome = user.Run([] {
      CMRUModel list;
      try {
        list.UpdateMRUList("0/models/new.dat");
      } catch (CException* e) {
        e->Delete();
        return 1;
      }
      return 0;
    });
    EXPECT_EQ(outcome, 0) << "the update raised an error";
    EXPECT_EQ(kelmshore::test::ReadFileBytes(folder + "veltranex.mru"), c.expected);
    ::chmod(folder.c_str(), 0755);
  }
}

#endif

}  // namespace
