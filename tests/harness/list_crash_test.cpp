// Programs killed at 100 different moments of a run of list updates: the
// list always loads, and holds what it held before the update under way or
// what that update wrote, never a mix or nothing.
#include <kelmshore/mru/mru_model.h>

#include "mru/list_fixture.h"
#include "support/kill_at_moment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kelmshore::test::ChildEnd;
using kelmshore::test::CountFileOperations;
using kelmshore::test::Lines;
using kelmshore::test::RunKilledAtMoment;

// Enough updates to hold at least kMoments file operations.
constexpr int kUpdates = 8;
constexpr int kMoments = 100;

class ListCrashTest : public kelmshore::test::ListTest {
 public:
  static std::string UpdateLine(int update) {
    return (update % 2 == 0 ? "1" : "0") + ("/models/new-" + std::to_string(update) + ".dat");
  }

  static void RunUpdates(int from, int to) {
    CMRUModel list;
    for (int update = from; update < to; ++update) list.UpdateMRUList(UpdateLine(update).c_str());
  }

 protected:
  // Removes what a killed save left beside the list; returns how many.
  int RemoveTemporaryFiles() const {
    int removed = 0;
    for (const auto& item : std::filesystem::directory_iterator(m_folder)) {
      if (item.path().extension() == ".tmp") removed += std::filesystem::remove(item.path()) ? 1 : 0;
    }
    return removed;
  }
};

// Arguments: the first update and the one after the last.
KELMSHORE_CHILD_ENTRY(ListUpdatesToKill) {
  ListCrashTest::RunUpdates(std::stoi(arguments.at(0)), std::stoi(arguments.at(1)));
  return 0;
}

TEST_F(ListCrashTest, KilledSavesLeaveTheOldOrTheNewListWhole) {
  Lines lines;
  for (int i = 0; i < 40; ++i) lines.push_back("0/models/" + std::string(900, 'm') + std::to_string(i) + ".dat");
  const std::string initial = Stored(lines);

  // The list after each update, and the moment at which each update starts.
  WriteList(initial);
  std::vector<std::string> states = {initial};
  std::vector<int> starts;
  int moments = 0;
  for (int update = 0; update < kUpdates; ++update) {
    starts.push_back(moments);
    moments += CountFileOperations([&] { RunUpdates(update, update + 1); });
    states.push_back(ReadList());
  }
  ASSERT_GE(moments, kMoments) << "too few moments in the updates";

  int kept = 0;
  int replaced = 0;
  int leftovers = 0;
  for (int moment = 1; moment <= kMoments; ++moment) {
    SCOPED_TRACE("killed before file operation " + std::to_string(moment));
    WriteList(initial);
    ASSERT_EQ(RunKilledAtMoment(moment, "ListUpdatesToKill", {"0", std::to_string(kUpdates)}), ChildEnd::Killed);
    leftovers += RemoveTemporaryFiles();
    std::size_t underway = 0;
    while (underway + 1 < starts.size() && starts[underway + 1] < moment) ++underway;
    const std::string now = ReadList();
    ASSERT_TRUE(now == states[underway] || now == states[underway + 1]) << "a torn or lost list";
    (now == states[underway] ? kept : replaced) += 1;
    CMRUModel list;
    EXPECT_EQ(LoadedLines(list).size(), 40u);
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(replaced, 0);
  std::cout << "list crashes: " << kMoments << " kills, " << kept << " kept the old list, " << replaced
            << " had the new one, 0 torn, " << leftovers << " temporary files left by the killed saves\n";

  RunUpdates(kUpdates, kUpdates + 1);  // no lock outlives its holder
  CMRUModel list;
  EXPECT_EQ(LoadedLines(list).front(), UpdateLine(kUpdates));
}

}  // namespace
