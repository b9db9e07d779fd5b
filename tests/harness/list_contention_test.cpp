// Eight programs recording fifty models each in one list at the same time:
// the list's lock queues their updates, so every entry is kept.
#include <kelmshore/mru/mru_model.h>

#include "mru/list_fixture.h"
#include "support/app_data.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kelmshore::test::Lines;
using kelmshore::test::ScopedEnv;
using kelmshore::test::TempDir;
using kelmshore::test::ChildProcess;
using kelmshore::test::StartChild;

constexpr int kPrograms = 8;
constexpr int kUpdatesEach = 50;
constexpr long kRoomForAll = kPrograms * kUpdatesEach * 2;  // the half rule would demote checked ones

class ListContentionTest : public kelmshore::test::ListTest {};

std::string LineOf(int program, int update) {
  return std::string(update % 2 == 0 ? "1" : "0") + "/models/p" + std::to_string(program) + "/m" +
         std::to_string(update) + ".dat";
}

// Arguments: the program's number.
KELMSHORE_CHILD_ENTRY(UpdateTheListFiftyTimes) {
  const int program = std::stoi(arguments.at(0));
  CMRUModel list;
  list.SetParameters(0, kRoomForAll);
  for (int u = 0; u < kUpdatesEach; ++u) list.UpdateMRUList(LineOf(program, u).c_str());
  return 0;
}

TEST_F(ListContentionTest, EightProgramsTimesFiftyUpdatesLoseNoEntry) {
  // On tmpfs where there is one: this is about the lock, and a slow disk's
  // syncs would only stretch the waits toward the lock's bound.
  const char* const base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
  const ScopedEnv tmp("TMPDIR", base != nullptr ? std::optional<std::string>(base) : std::nullopt);
  const TempDir fast;
  const kelmshore::test::ScopedAppDataBase dataHome(fast.path());
  char folder[MAX_PATH];
  ASSERT_GE(GetAppDataPath(folder), 0);
  std::filesystem::create_directories(folder);

  std::vector<ChildProcess> children;
  for (int p = 0; p < kPrograms; ++p) children.push_back(StartChild("UpdateTheListFiftyTimes", {std::to_string(p)}));
  for (ChildProcess& child : children) EXPECT_EQ(child.Wait(), 0);

  CMRUModel list;
  list.SetParameters(0, kRoomForAll);
  const Lines loaded = LoadedLines(list);
  std::set<std::string> expected;
  for (int p = 0; p < kPrograms; ++p) {
    for (int u = 0; u < kUpdatesEach; ++u) expected.insert(LineOf(p, u));
  }
  EXPECT_EQ(loaded.size(), expected.size());
  EXPECT_EQ(std::set<std::string>(loaded.begin(), loaded.end()), expected);
  EXPECT_TRUE(std::is_partitioned(loaded.begin(), loaded.end(), [](const std::string& l) { return l[0] == '1'; }));
}

}  // namespace
