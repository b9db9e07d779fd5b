#include <kelmshore/mru/mru_model.h>
#include <kelmshore/platform/file.h>

#include "mru/list_fixture.h"
#include "support/child_process.h"
#include "support/file_size_limit.h"
#include "support/special_files.h"
#include "mru/list_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using kelmshore::test::EntryArray;
using kelmshore::test::Lines;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::WriteFileBytes;
using kelmshore::test::RunInChild;

class CMRUModelTest : public kelmshore::test::ListTest {};

TEST_F(CMRUModelTest, FileNameDoublesTheSeparatorBeforeTheListName) {
  const std::string& s = kelmshore::test::kSeparator;
  CMRUModel list;
  EXPECT_EQ(list.GetFileName(), (m_folder + s + "veltranex.mru").c_str());
  list.SetParameters(1, 40);
  EXPECT_EQ(list.GetFileName(), (m_folder + s + "lindqvart.mru").c_str());
  list.UpdateMRUList("1/models/pump.dat");
  EXPECT_EQ(ReadFileBytes(ListPath("lindqvart.mru")), "1/models/pump.dat\r\n");
  EXPECT_FALSE(kelmshore::test::PathExists(ListPath()));

  CMRUModel copy(list);
  EXPECT_EQ(copy.GetFileName(), list.GetFileName());
  copy = CMRUModel();
  EXPECT_EQ(copy.GetFileName(), (m_folder + s + "veltranex.mru").c_str());

  // A base that gives no product folder, so no list at the root: too long
  // for one on POSIX; on Windows a missing one, which the shell refuses.
  const kelmshore::test::PlatformText noFolder{"/" + std::string(300, 'x'), m_dir.File("missing")};
  const kelmshore::test::ScopedAppDataBase unusable(noFolder.Native());
  EXPECT_EQ(list.GetFileName(), "");
}

TEST_F(CMRUModelTest, WithoutAFileAChangeCreatesIt) {
  CMRUModel list;
  list.RemoveFromMRUList("0/models/pump.dat");
  ASSERT_TRUE(kelmshore::test::PathExists(ListPath()));
  EXPECT_EQ(ReadList(), "");
  list.UpdateMRUList("1/models/pump.dat");
  EXPECT_EQ(ReadList(), "1/models/pump.dat\r\n");
}

struct ReorderCase {
  const char* line;
  Lines before;
  Lines after;
};

TEST_F(CMRUModelTest, ReorderPutsTheEntryAtTheTopOfItsSection) {
  const Lines acb = {"1/A.dat", "0/B.dat", "1/C.dat"};
  const ReorderCase cases[] = {
      {"0/X.dat", acb, {"1/A.dat", "0/X.dat", "0/B.dat", "1/C.dat"}},
      {"1/X.dat", acb, {"1/X.dat", "1/A.dat", "0/B.dat", "1/C.dat"}},
      {"x/B.dat", acb, {"1/A.dat", "1/C.dat"}},
      {"0/a.DAT", acb, {"0/a.DAT", "0/B.dat", "1/C.dat"}},  // moved down, new spelling
      {"1/C.dat", acb, {"1/C.dat", "1/A.dat", "0/B.dat"}},
      {"", acb, acb},
      {"0/X.dat", {}, {"0/X.dat"}},
      {"0/X.dat", {"0/B.dat"}, {"0/X.dat", "0/B.dat"}},
      {"0/X.dat", {"1/A.dat", "1/C.dat"}, {"1/A.dat", "1/C.dat", "0/X.dat"}},
      {"0/A.dat", {"1/A.dat", "1/C.dat", "0/B.dat"}, {"1/C.dat", "0/A.dat", "0/B.dat"}},  // down past C
      {"1/B.dat", {"0/A.dat", "0/B.dat", "0/b.dat"}, {"1/B.dat", "0/A.dat", "0/b.dat"}},  // first match only
  };
  CMRUModel list;
  for (const ReorderCase& c : cases) {
    SCOPED_TRACE(c.line);
    EntryArray entries = Entries(c.before);
    list.ReorderMRUList(c.line, entries);
    EXPECT_EQ(EntryLines(entries), c.after);
  }
}

// Entries that change places keep every field, not only the path and the
// check mark that the file holds.
TEST_F(CMRUModelTest, EntriesThatChangePlacesKeepEveryField) {
  CMRUModel list;
  EntryArray entries = Entries({"1/m/A.dat", "1/n/C.dat", "0/o/B.dat", "0/p/D.dat"});
  list.ReorderMRUList("0/m/A.dat", entries);  // down
  list.ReorderMRUList("1/p/D.dat", entries);  // up
  list.ReorderMRUList("0/q/E.dat", entries);  // new
  list.RemoveFromList("0/n/C.dat", entries);
  const Lines expected = {"1/p/D.dat", "0/q/E.dat", "0/m/A.dat", "0/o/B.dat"};
  ASSERT_EQ(EntryLines(entries), expected);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    SCOPED_TRACE(expected[static_cast<std::size_t>(i)]);
    const CRecentModelEntry fresh(expected[static_cast<std::size_t>(i)].c_str());
    EXPECT_EQ(entries[i].m_strFolder, fresh.m_strFolder);
    EXPECT_EQ(entries[i].m_strTitle, fresh.m_strTitle);
    EXPECT_EQ(entries[i].m_strModelName, fresh.m_strModelName);
    EXPECT_EQ(entries[i].m_strFileName, fresh.m_strFileName);
  }
}

TEST_F(CMRUModelTest, RemoveTakesOnlyTheFirstMatch) {
  CMRUModel list;
  EntryArray entries = Entries({"0/B.dat", "1/A.dat", "0/a.dat"});
  list.RemoveFromList("1/a.dat", entries);
  EXPECT_EQ(EntryLines(entries), (Lines{"0/B.dat", "0/a.dat"}));
  list.RemoveFromList("1/missing.dat", entries);
  list.RemoveFromList("1/B.dat ", entries);  // nothing is normalised
  EXPECT_EQ(EntryLines(entries), (Lines{"0/B.dat", "0/a.dat"}));
}

TEST_F(CMRUModelTest, UpdateReplacesTheEntryWhateverItsLetterCase) {
  WriteList(Stored({"1/a.dat", "1/Models/pump.dat", "0/b.dat"}));
  CMRUModel list;
  list.UpdateMRUList("0/models/PUMP.dat");
  EXPECT_EQ(ReadList(), Stored({"1/a.dat", "0/models/PUMP.dat", "0/b.dat"}));
  list.RemoveFromMRUList("1/A.DAT");
  EXPECT_EQ(ReadList(), Stored({"0/models/PUMP.dat", "0/b.dat"}));
}

// Paths of one folder share their first bytes: a match must still fold
// whole characters, also where the first differing byte is not a
// character's first, and characters of different lengths.
TEST_F(CMRUModelTest, PathsMatchWholeCharactersFoldedInTheActiveCodePage) {
  struct Case {
    const char* locale;
    std::string stored;
    std::string wanted;
    bool same;
  };
  const Case cases[] = {
      {"C.UTF-8", "/m/\xC3\x84pfel.dat", "/m/\xC3\xA4pfel.dat", true},  // A and a with diaeresis
      {"C.UTF-8", "/m/kiln.dat", "/m/\xE2\x84\xAAiln.dat", true},       // the Kelvin sign folds to k
      {"C.UTF-8", "/m/Area 1/x.dat", "/m/AREA 12/x.dat", false},
      {"ja_JP.SJIS", "/m/\x82\x60.dat", "/m/\x82\x81.dat", true},   // fullwidth A and a
      {"ja_JP.SJIS", "/m/\x95\x5C.dat", "/m/\x95\x5D.dat", false},  // two kanji
      {"en_US.CP1252", "/m/\xC4pfel.dat", "/m/\xE4pfel.dat", true},
  };
  const auto coverage = kelmshore::test::ForEachLocale(cases, [this](const Case& c) {
    SCOPED_TRACE(c.locale + (" " + c.wanted));
    WriteList(Stored({"1" + c.stored, "0/other.dat"}));
    CMRUModel list;
    EXPECT_EQ(list.IsPresentAndCheckedInMRUList(("0" + c.wanted).c_str()), c.same);
    list.UpdateMRUList(("0" + c.wanted).c_str());
    EXPECT_EQ(ReadList(), c.same ? Stored({"0" + c.wanted, "0/other.dat"})
                                 : Stored({"1" + c.stored, "0" + c.wanted, "0/other.dat"}));
  });
  if (coverage.ran == 0) GTEST_SKIP() << coverage.missing;
}

TEST_F(CMRUModelTest, ReaderToleratesLineEndsBlankLinesAndMissingFlags) {
  std::filesystem::copy_file(KELMSHORE_FIXTURES_DIR "/mru/tolerant.mru", ListPath());
  const Lines expected = {"1/models/a.dat", "0/models/b.dat", "0/models/c.dat", "0x/models/d.dat", "1/models/e.dat"};
  CMRUModel list;
  EntryArray entries;
  EXPECT_EQ(list.LoadFile(entries), 0);
  EXPECT_EQ(EntryLines(entries), expected);

  // Blank lines do not count toward the limit.
  list.SetParameters(0, 2);
  EXPECT_EQ(LoadedLines(list), (Lines{"1/models/a.dat", "0/models/b.dat"}));

  list.SetParameters(0, 40);
  for (const char* end : {"\r", "\n"}) {
    std::string bytes;
    for (const std::string& line : expected) bytes += line + end;
    WriteList(bytes);
    EXPECT_EQ(LoadedLines(list), expected) << "lines ending in " << (end[0] == '\r' ? "CR" : "LF");
  }
  list.SaveFile(entries);
  EXPECT_EQ(ReadList(), Stored(expected));
}

// The reader takes the file in pieces of 16 KiB: a line may span several,
// and a CR LF may be split between two. The save writes pieces of the same
// size, which a line may fill exactly or overrun.
TEST_F(CMRUModelTest, LinesSpanningReadPiecesLoadWhole) {
  const std::string longPath = "/models/" + std::string(40000, 'p') + ".dat";
  for (const std::size_t firstLength : {std::size_t{16382}, std::size_t{16383}, std::size_t{16384}, std::size_t{100}}) {
    SCOPED_TRACE("first line of " + std::to_string(firstLength) + " bytes");
    const std::string first = "0/" + std::string(firstLength - 2, 'f');
    WriteList(first + "\r\n1" + longPath + "\r0/models/last.dat\n");
    CMRUModel list;
    EXPECT_EQ(LoadedLines(list), (Lines{first, "1" + longPath, "0/models/last.dat"}));
    list.UpdateMRUList("0/models/last.dat");
    EXPECT_EQ(ReadList(), Stored({"0/models/last.dat", first, "1" + longPath}));
  }
}

// The reader's bounds: lines of at most kMaxListLineBytes (a longer one is
// skipped as malformed, and never stored), and of a list past
// kMaxListBytes only the lines that end within them.
TEST_F(CMRUModelTest, ReaderTakesLinesOfBoundedLengthFromTheFirstMebibyte) {
  using kelmshore::detail::kMaxListBytes;
  using kelmshore::detail::kMaxListLineBytes;
  const std::string longest = "0/" + std::string(kMaxListLineBytes - 2, 'l');
  const std::string tooLong = longest + "l";
  WriteList(Stored({"1/a.dat", tooLong, "0/b.dat", longest}));
  CMRUModel list;
  EXPECT_TRUE(LoadedLines(list) == (Lines{"1/a.dat", "0/b.dat", longest}));
  list.UpdateMRUList("0/c.dat");
  list.UpdateMRUList(tooLong.c_str());
  EXPECT_TRUE(ReadList() == Stored({"1/a.dat", "0/c.dat", "0/b.dat", longest}));

  // Lines of 1000 bytes and their CR LF, running past the cap; then a last
  // line without an end that reaches the cap exactly, or one byte past it.
  Lines lines;
  for (int i = 0; i < 1100; ++i) {
    const std::string number = std::to_string(i);
    lines.push_back("0/m/" + number + std::string(996 - number.size(), 'x'));
  }
  const std::size_t whole = kMaxListBytes / 1002;
  list.SetParameters(0, 5000);
  // Compared whole, reported by count: the lines are too long to show.
  const auto expectLoaded = [&](const Lines& expected) {
    const Lines loaded = LoadedLines(list);
    EXPECT_TRUE(loaded == expected) << loaded.size() << " lines loaded, " << expected.size() << " expected";
  };
  WriteList(Stored(lines));
  const Lines before(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(whole));
  expectLoaded(before);
  const std::string last = "0/" + std::string(kMaxListBytes - whole * 1002 - 2, 'z');
  WriteList(Stored(before) + last);
  Lines withLast = before;
  withLast.push_back(last);
  expectLoaded(withLast);
  WriteList(Stored(before) + last + "z");
  expectLoaded(before);
}

// Arguments: a marker made when done, the entries the list must load.
// Loads the list, asks for an entry and, when the load gave what it
// should, updates the list: 0 when all that went without an exception.
KELMSHORE_CHILD_ENTRY(ReadAndUpdateTheList) {
  struct MarkAtEnd {
    std::string marker;
    ~MarkAtEnd() { kelmshore::test::Mark(marker); }
  } const done{arguments.at(0)};
  try {
    CMRUModel list;
    EntryArray entries;
    list.LoadFile(entries);
    list.IsPresentAndCheckedInMRUList("1/models/a.dat");
    if (entries.GetSize() != std::stoi(arguments.at(1))) return 1;
    list.UpdateMRUList("1/models/pump.dat");
    return 0;
  } catch (CException* e) {
    e->Delete();
    return 2;
  } catch (...) {
    return 3;
  }
}

// The child's outcome, or -1 when it was not done within a minute: a read
// that blocks or goes on without end.
int ReadAndUpdateInBoundedTime(const std::string& marker, int entries) {
  kelmshore::test::ChildProcess child =
      kelmshore::test::StartChild("ReadAndUpdateTheList", {marker, std::to_string(entries)});
  if (!kelmshore::test::WaitForMark(marker)) return -1;
  return child.Wait();
}

TEST_F(CMRUModelTest, OnlyARegularListIsReadOrReplacedWithoutBlocking) {
  namespace fs = std::filesystem;
  struct Node {
    const char* what;
    std::function<bool()> make;
    std::function<bool()> stillThere;
  };
  const Node nodes[] = {
      {"a FIFO", [&] { return kelmshore::test::MakeFifo(ListPath()); },
       [&] { return fs::is_fifo(fs::symlink_status(ListPath())); }},
      {"a link to /dev/zero",
       [&] {
         std::error_code error;
         if (!kelmshore::test::kOnWindows) fs::create_symlink("/dev/zero", ListPath(), error);
         return !kelmshore::test::kOnWindows && !error;
       },
       [&] { return fs::is_symlink(ListPath()) && fs::read_symlink(ListPath()) == "/dev/zero"; }},
  };
  int made = 0;
  for (const Node& node : nodes) {
    SCOPED_TRACE(node.what);
    fs::remove(ListPath());
    if (!node.make()) continue;
    ++made;
    EXPECT_EQ(ReadAndUpdateInBoundedTime(m_dir.File("done" + std::to_string(made)), 0), 0);
    EXPECT_TRUE(node.stillThere());
  }
  fs::remove(ListPath());
  if (made == 0) GTEST_SKIP() << "no FIFO or device link on this platform";

  // A link to a regular list reads through it.
  WriteFileBytes(m_dir.File("elsewhere.mru"), Stored({"1/models/a.dat"}));
  fs::create_symlink(m_dir.File("elsewhere.mru"), ListPath());
  CMRUModel list;
  EXPECT_EQ(LoadedLines(list), Lines{"1/models/a.dat"});
}

// A sparse list of 2 GiB: its first line loads, the rest is no line, and
// an update writes a list of two lines.
TEST_F(CMRUModelTest, SparseListOfTwoGibibytesLoadsItsFirstMebibyte) {
  WriteList(Stored({"1/models/a.dat"}));
  std::filesystem::resize_file(ListPath(), std::uintmax_t{2} << 30);
  EXPECT_EQ(ReadAndUpdateInBoundedTime(m_dir.File("done"), 1), 0);
  ASSERT_LT(kelmshore::test::FileSize(ListPath()), 1024u);
  EXPECT_EQ(ReadList(), Stored({"1/models/pump.dat", "1/models/a.dat"}));
}

struct HalfRuleCase {
  long limit;
  std::string flags;  // one file line per flag
  std::string loaded;
  int result;
};

std::string FlagsOf(const Lines& lines) {
  std::string flags;
  for (const std::string& line : lines) flags += line[0];
  return flags;
}

TEST_F(CMRUModelTest, HalfTheLimitLoadsChecked) {
  const HalfRuleCase cases[] = {
      {40, std::string(25, '1'), std::string(20, '1') + std::string(5, '0'), 1},
      {40, std::string(20, '1'), std::string(20, '1'), 0},
      {40, "0" + std::string(21, '1') + "0", "0" + std::string(20, '1') + "00", 1},
      {5, "11011", "11000", 1},  // half of an odd limit rounds down
      {3, "1111", "100", 1},     // only the lines read count
      {1, "1", "0", 1},
      {0, "11", "", 0},
      {-3, "1", "", 0},
      {40, std::string(45, '0'), std::string(40, '0'), 0},
  };
  for (const HalfRuleCase& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", lines " + c.flags);
    Lines lines;
    for (std::size_t i = 0; i < c.flags.size(); ++i)
      lines.push_back(std::string(1, c.flags[i]) + "/m/" + std::to_string(i) + ".dat");
    WriteList(Stored(lines));
    CMRUModel list;
    list.SetParameters(0, c.limit);
    EntryArray entries;
    EXPECT_EQ(list.LoadFile(entries), c.result);
    const Lines loaded = EntryLines(entries);
    EXPECT_EQ(FlagsOf(loaded), c.loaded);
    for (std::size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(loaded[i].substr(1), lines[i].substr(1));
  }
}

TEST_F(CMRUModelTest, SavesKeepTheLimit) {
  Lines forty;
  for (int i = 0; i < 45; ++i) forty.push_back("0/m/" + std::to_string(i) + ".dat");
  WriteList(Stored(forty));
  CMRUModel list;
  EntryArray entries;
  list.LoadFile(entries);
  ASSERT_EQ(entries.GetSize(), 40);
  entries.Add(CRecentModelEntry("0/m/extra.dat"));
  list.SaveFile(entries);
  forty.resize(40);
  EXPECT_EQ(ReadList(), Stored(forty));

  list.UpdateMRUList("0/m/new.dat");  // the 41st: the bottom one goes
  forty.insert(forty.begin(), "0/m/new.dat");
  forty.pop_back();
  EXPECT_EQ(ReadList(), Stored(forty));

  list.SetParameters(0, 0);
  list.UpdateMRUList("1/m/zero.dat");
  EXPECT_EQ(ReadList(), "");
}

TEST_F(CMRUModelTest, PresentAndCheckedAsLoaded) {
  const std::string stored = "1/a.dat\r0/b.dat\r1/c.dat\r";
  WriteList(stored);
  CMRUModel list;
  EXPECT_TRUE(list.IsPresentAndCheckedInMRUList("0/A.dat"));  // the query's flag does not matter
  EXPECT_FALSE(list.IsPresentAndCheckedInMRUList("1/b.dat"));
  EXPECT_FALSE(list.IsPresentAndCheckedInMRUList("1/missing.dat"));
  EXPECT_TRUE(list.IsPresentAndCheckedInMRUList("1/c.dat"));
  list.SetParameters(0, 2);  // c now loads unchecked
  EXPECT_FALSE(list.IsPresentAndCheckedInMRUList("1/c.dat"));
  EXPECT_EQ(ReadList(), stored);  // asking writes nothing
}

TEST_F(CMRUModelTest, ListHeldExclusivelyByAnotherOpenerIsLeftAsItIs) {
  const std::string stored = Stored({"1/a.dat", "0/b.dat"});
  WriteList(stored);
  CMRUModel list;
  {
    CStdioFile holder;
    ASSERT_TRUE(holder.Open(ListPath().c_str(), CFile::modeReadWrite));
    list.UpdateMRUList("1/new.dat");
    list.RemoveFromMRUList("1/a.dat");
    EntryArray entries = Entries({"0/other.dat"});
    list.SaveFile(entries);
    EXPECT_EQ(list.LoadFile(entries), 0);
    EXPECT_EQ(entries.GetSize(), 0);
    EXPECT_FALSE(list.IsPresentAndCheckedInMRUList("1/a.dat"));
  }
  EXPECT_EQ(ReadList(), stored);
  list.UpdateMRUList("1/new.dat");
  EXPECT_EQ(ReadList(), Stored({"1/new.dat", "1/a.dat", "0/b.dat"}));
}

TEST_F(CMRUModelTest, PathsWithLineEndsAreNotStored) {
  CMRUModel list;
  EntryArray entries = Entries({"0/a.dat", "1/b\nc.dat", "0/d\r.dat", "0/e.dat"});
  list.SaveFile(entries);
  EXPECT_EQ(ReadList(), Stored({"0/a.dat", "0/e.dat"}));
  list.UpdateMRUList("1/x\n0/injected.dat");
  EXPECT_EQ(ReadList(), Stored({"0/a.dat", "0/e.dat"}));
}

TEST_F(CMRUModelTest, SaveLeavesNoTemporaryFileBehind) {
  CMRUModel list;
  for (int i = 0; i < 3; ++i) list.UpdateMRUList(("0/m/" + std::to_string(i) + ".dat").c_str());
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(m_folder))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"veltranex.mru", "veltranex.mru.lock"}));
}

// The new list takes the old one's permissions, also those that the
// umask (usually 022) would narrow on a plain create.
TEST_F(CMRUModelTest, UpdateKeepsTheListsPermissions) {
  KELMSHORE_POSIX_ONLY("mode bits are POSIX's");
  namespace fs = std::filesystem;
  CMRUModel list;
  list.UpdateMRUList("0/m/a.dat");
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write, fs::perms::all,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                   fs::perms::group_write | fs::perms::others_read | fs::perms::others_write}) {
    SCOPED_TRACE(static_cast<int>(mode));
    fs::permissions(ListPath(), mode);
    list.UpdateMRUList("0/m/b.dat");
    EXPECT_EQ(fs::status(ListPath()).permissions(), mode);
  }
}

KELMSHORE_CHILD_ENTRY(UpdateTheListPastALimit) {
  if (!kelmshore::test::LimitFileSize(1024)) return 10;
  CMRUModel list;
  try {
    list.UpdateMRUList("0/models/new.dat");
    return 1;
  } catch (CFileException* e) {
    const bool diskFull = e->m_cause == CFileException::diskFull;
    e->Delete();
    return diskFull ? 0 : 2;
  }
}

// A write error while saving reaches the caller, and the stored list stays whole.
TEST_F(CMRUModelTest, FailedSaveKeepsTheStoredList) {
  KELMSHORE_POSIX_ONLY("a process cannot limit the size of the files it writes (the harness injects the same errors)");
  Lines lines;
  for (int i = 0; i < 40; ++i) lines.push_back("1/models/" + std::string(200, 'a') + std::to_string(i) + ".dat");
  const std::string stored = Stored(lines);
  WriteList(stored);
  const int outcome = RunInChild("UpdateTheListPastALimit");
  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(ReadList(), stored);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 2);  // the list and its lock
}

}  // namespace
