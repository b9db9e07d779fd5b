/*
 * Builds CRecentModelEntry objects from lines made of a flag byte and a path, and checks the
 * fields cut from them. TruncatePath, which shortens a path over 100 bytes for display, is also
 * called on its own, with plain paths and with multibyte folder names under several locales. A
 * long line ties the two together: its shortened path ends up in m_strModelName while m_strPath
 * keeps the full one. Copies, moves and assignments have to leave source and target equal.
 */
#include <kelmshore/mru/recent_model_entry.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::test::kSeparator;
using kelmshore::test::PlatformText;

// The path of a line: everything after its flag.
std::string PathOf(const std::string& line) { return line.empty() ? "" : line.substr(1); }

// The separator is the machine's: '/' on POSIX, '\\' on Windows.
const PlatformText kPump{"1/models/Area 2/pump.dat", "1C:\\Models\\Area 2\\pump.dat"};

struct EntryCase {
  PlatformText line;
  bool checked;
  PlatformText folder;
  const char* title;
  const char* fileName;
};

// The folder ends before the last separator and the file name starts after it; the title is the
// file name up to its last dot. With no separator or no dot in the line, these three stay empty. A
// dot in a folder is enough to fill folder and file name: "/My.Models/pump" gives "pump" as file
// name and no title.
TEST(CRecentModelEntryTest, BuiltFromEntryLines) {
  const EntryCase cases[] = {
      {kPump, true, {"/models/Area 2", "C:\\Models\\Area 2"}, "pump", "pump.dat"},
      {{"0/models/pump", "0C:\\Models\\pump"}, false, {"", ""}, "", ""},  // no dot
      {{"0/My.Models/pump", "0C:\\My.Models\\pump"},
       false,
       {"/My.Models", "C:\\My.Models"},
       "",
       "pump"},                                                                           // dot in a folder
      {{"0/pump.tar.gz", "0\\pump.tar.gz"}, false, {"", ""}, "pump.tar", "pump.tar.gz"},  // the last dot, at the root
      {{"1pump.dat", "1pump.dat"}, true, {"", ""}, "", ""},                               // no separator
      {{"0C:\\Models\\pump.dat", "0/models/pump.dat"}, false, {"", ""}, "", ""},  // the other platform's is none
      {{"1", "1"}, true, {"", ""}, "", ""},
      {{"", ""}, false, {"", ""}, "", ""},
      {{"x/a/b.dat", "xC:\\a\\b.dat"}, false, {"/a", "C:\\a"}, "b", "b.dat"},
      {{" /a/b.dat", " C:\\a\\b.dat"}, false, {"/a", "C:\\a"}, "b", "b.dat"},
  };
  for (const EntryCase& c : cases) {
    const std::string& line = c.line.Native();
    SCOPED_TRACE(line);
    const CRecentModelEntry entry(line.c_str());
    EXPECT_EQ(entry.m_strPath, PathOf(line).c_str());
    EXPECT_EQ(entry.m_bChecked, c.checked);
    EXPECT_EQ(entry.m_strFolder, c.folder.Native().c_str());
    EXPECT_EQ(entry.m_strTitle, c.title);
    EXPECT_EQ(entry.m_strFileName, c.fileName);
    // The model name is filled once either part is; at the root the folder is empty but the file
    // name is not. These paths are under 100 bytes, so it equals the path unshortened.
    EXPECT_EQ(entry.m_strModelName,
              entry.m_strFolder.IsEmpty() && entry.m_strFileName.IsEmpty() ? "" : PathOf(line).c_str());
  }
}

std::string Folder(char letter) { return std::string(30, letter); }

const std::string kMarker = PlatformText{"/...", "\\..."}.Native();

struct TruncateCase {
  const char* what;
  std::string path;
  std::string display;
};

TEST(CRecentModelEntryTest, TruncatePathKeepsTheFileNameAndDropsFoldersFromTheEnd) {
  const std::string& s = kSeparator;
  const std::string hundred = s + std::string(93, 'a') + s + "x.dat";
  const std::string a40(40, 'a');
  const std::string b40(40, 'b');
  const std::string longName(120, 'n');
  // Folders go from the end until the front part, the marker and the file name fit in 100 bytes.
  // In the third case keeping c would make 2 + 93 + 4 + 10 = 109; keeping a and b makes 78. A file
  // name after a separator is not cut, so the last result is 126 bytes long; without a separator
  // just the marker is left.
  const TruncateCase cases[] = {
      {"100 bytes", hundred, hundred},
      {"101 bytes", s + a40 + s + b40 + s + std::string(12, 'c') + s + "x.dat",
       s + a40 + s + b40 + kMarker + s + "x.dat"},
      {"four folders of 30",
       "D:" + s + Folder('a') + s + Folder('b') + s + Folder('c') + s + Folder('d') + s + "model.dat",
       "D:" + s + Folder('a') + s + Folder('b') + kMarker + s + "model.dat"},
      {"one-letter folder holding the file",
       s + std::string(60, 'a') + s + std::string(40, 'b') + s + "x" + s + "f.dat",
       s + std::string(60, 'a') + kMarker + s + "f.dat"},
      {"no separator", longName, kMarker},
      {"separator first only", s + longName, kMarker + s + longName},
      {"file name alone too long", "C:" + s + longName, "C" + kMarker + s + longName},
  };
  CRecentModelEntry entry;
  for (const TruncateCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entry.TruncatePath(c.path.c_str()), c.display.c_str());
  }
  // Pins the built lengths, so that the first two cases stay on either side of the limit.
  EXPECT_EQ(cases[0].path.size(), 100u);
  EXPECT_EQ(cases[1].path.size(), 101u);
  EXPECT_EQ(cases[2].path.size(), 136u);
  EXPECT_EQ(cases[2].display.size(), 78u);
  EXPECT_EQ(cases[6].display.size(), 126u);
}

// The byte dropped before the last separator takes its whole character
// with it; on Windows the kanji's trail byte 0x5C is the separator's byte.
TEST(CRecentModelEntryTest, TruncatePathNeverSplitsAMultibyteCharacter) {
  struct Case {
    const char* locale;
    std::string folder;  // two characters
    std::string kept;    // the first of them
  };
  const Case cases[] = {
      {"C.UTF-8", "\xE3\x83\x87\xE3\x83\xBC", "\xE3\x83\x87"},  // two katakana
      {"ja_JP.SJIS", "\x95\x5C\x8E\xA6", "\x95\x5C"},           // two kanji, the first with a trail byte of 0x5C
  };
  const std::string longName(120, 'n');
  const auto coverage = kelmshore::test::ForEachLocale(cases, [&longName](const Case& c) {
    SCOPED_TRACE(c.locale);
    CRecentModelEntry entry;
    // In UTF-8 the folder is six bytes; dropping only its last byte would leave E3 83 at the end,
    // so all three bytes of the second character go.
    EXPECT_EQ(entry.TruncatePath((c.folder + kSeparator + longName).c_str()),
              (c.kept + kMarker + kSeparator + longName).c_str());
  });
  if (coverage.ran == 0) GTEST_SKIP() << coverage.missing;
}

TEST(CRecentModelEntryTest, EntryLineBuildsTheShortenedModelName) {
  const std::string& s = kSeparator;
  const std::string path = s + Folder('a') + s + Folder('b') + s + Folder('c') + s + Folder('d') + ".dat";
  const CRecentModelEntry entry(("1" + path).c_str());
  EXPECT_EQ(entry.m_strPath, path.c_str());
  // Folder b goes too: 31 + 31 + 4 + 35 = 101 bytes would be one over the limit. Without it the
  // name is 70 bytes.
  EXPECT_EQ(entry.m_strModelName, (s + Folder('a') + kMarker + s + Folder('d') + ".dat").c_str());
}

TEST(CRecentModelEntryTest, CopiesAndMovesLeaveTheSourceAsItWas) {
  CRecentModelEntry source(kPump.Native().c_str());
  const CRecentModelEntry original(source);
  const auto same = [](const CRecentModelEntry& a, const CRecentModelEntry& b) {
    return a.m_strFolder == b.m_strFolder && a.m_strTitle == b.m_strTitle && a.m_strModelName == b.m_strModelName &&
           a.m_strPath == b.m_strPath && a.m_strFileName == b.m_strFileName && a.m_bChecked == b.m_bChecked;
  };
  // Shows that the fields are filled, so the comparisons below do not just match empty strings.
  EXPECT_EQ(original.m_strTitle, "pump");
  const CRecentModelEntry moved(std::move(source));
  EXPECT_TRUE(same(moved, original));
  EXPECT_TRUE(same(source, original));  // NOLINT(bugprone-use-after-move): moving copies
  CRecentModelEntry assigned;
  assigned = std::move(source);
  EXPECT_TRUE(same(assigned, original));
  EXPECT_TRUE(same(source, original));  // NOLINT(bugprone-use-after-move)
  // Starts with another path and a cleared flag, so the assignment has to replace both.
  CRecentModelEntry copied("0/x");
  copied = original;
  EXPECT_TRUE(same(copied, original));
}

}  // namespace
