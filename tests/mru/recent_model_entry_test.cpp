#include <kelmshore/mru/recent_model_entry.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EntryCase {
  const char* line;
  const char* path;
  bool checked;
  const char* folder;
  const char* title;
  const char* fileName;
};

TEST(CRecentModelEntryTest, BuiltFromEntryLines) {
  const EntryCase cases[] = {
      {"1/models/Area 2/pump.dat", "/models/Area 2/pump.dat", true, "/models/Area 2", "pump", "pump.dat"},
      {"0/models/pump", "/models/pump", false, "", "", ""},                   // no dot
      {"0/My.Models/pump", "/My.Models/pump", false, "/My.Models", "", "pump"},  // dot in a folder
      {"0/pump.tar.gz", "/pump.tar.gz", false, "", "pump.tar", "pump.tar.gz"},   // the last dot, at the root
      {"1pump.dat", "pump.dat", true, "", "", ""},                            // no separator
      {"0C:\\Models\\pump.dat", "C:\\Models\\pump.dat", false, "", "", ""},    // a backslash is no separator here
      {"1", "", true, "", "", ""},
      {"", "", false, "", "", ""},
      {"x/a/b.dat", "/a/b.dat", false, "/a", "b", "b.dat"},
      {" /a/b.dat", "/a/b.dat", false, "/a", "b", "b.dat"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.line);
    const CRecentModelEntry entry(c.line);
    EXPECT_EQ(entry.m_strPath, c.path);
    EXPECT_EQ(entry.m_bChecked, c.checked);
    EXPECT_EQ(entry.m_strFolder, c.folder);
    EXPECT_EQ(entry.m_strTitle, c.title);
    EXPECT_EQ(entry.m_strFileName, c.fileName);
    EXPECT_EQ(entry.m_strModelName, entry.m_strFolder.IsEmpty() && entry.m_strFileName.IsEmpty() ? "" : c.path);
  }
}

std::string Folder(char letter) { return std::string(30, letter); }

struct TruncateCase {
  const char* what;
  std::string path;
  std::string display;
};

TEST(CRecentModelEntryTest, TruncatePathKeepsTheFileNameAndDropsFoldersFromTheEnd) {
  const std::string hundred = "/" + std::string(93, 'a') + "/x.dat";
  const std::string a40(40, 'a');
  const std::string b40(40, 'b');
  const std::string longName(120, 'n');
  const TruncateCase cases[] = {
      {"100 bytes", hundred, hundred},
      {"101 bytes", "/" + a40 + "/" + b40 + "/" + std::string(12, 'c') + "/x.dat", "/" + a40 + "/" + b40 + "/.../x.dat"},
      {"four folders of 30",
       "D:/" + Folder('a') + "/" + Folder('b') + "/" + Folder('c') + "/" + Folder('d') + "/model.dat",
       "D:/" + Folder('a') + "/" + Folder('b') + "/.../model.dat"},
      {"one-letter folder holding the file", "/" + std::string(60, 'a') + "/" + std::string(40, 'b') + "/x/f.dat",
       "/" + std::string(60, 'a') + "/.../f.dat"},
      {"no separator", longName, "/..."},
      {"separator first only", "/" + longName, "/.../" + longName},
      {"file name alone too long", "C:/" + longName, "C/.../" + longName},
  };
  CRecentModelEntry entry;
  for (const TruncateCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entry.TruncatePath(c.path.c_str()), c.display.c_str());
  }
  EXPECT_EQ(cases[0].path.size(), 100u);
  EXPECT_EQ(cases[1].path.size(), 101u);
  EXPECT_EQ(cases[2].path.size(), 136u);
  EXPECT_EQ(cases[2].display.size(), 78u);
  EXPECT_EQ(cases[6].display.size(), 126u);
}

// The byte dropped before the last separator takes its whole character with it.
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    kelmshore::test::ScopedThreadLocale locale(c.locale);
    if (!locale.Active()) continue;
    CRecentModelEntry entry;
    EXPECT_EQ(entry.TruncatePath((c.folder + "/" + longName).c_str()), (c.kept + "/.../" + longName).c_str());
  }
}

TEST(CRecentModelEntryTest, EntryLineBuildsTheShortenedModelName) {
  const std::string path = "/" + Folder('a') + "/" + Folder('b') + "/" + Folder('c') + "/" + Folder('d') + ".dat";
  const CRecentModelEntry entry(("1" + path).c_str());
  EXPECT_EQ(entry.m_strPath, path.c_str());
  EXPECT_EQ(entry.m_strModelName, ("/" + Folder('a') + "/.../" + Folder('d') + ".dat").c_str());
}

TEST(CRecentModelEntryTest, CopiesAndMovesLeaveTheSourceAsItWas) {
  CRecentModelEntry source("1/models/Area 2/pump.dat");
  const CRecentModelEntry original(source);
  const auto same = [](const CRecentModelEntry& a, const CRecentModelEntry& b) {
    return a.m_strFolder == b.m_strFolder && a.m_strTitle == b.m_strTitle && a.m_strModelName == b.m_strModelName &&
           a.m_strPath == b.m_strPath && a.m_strFileName == b.m_strFileName && a.m_bChecked == b.m_bChecked;
  };
  EXPECT_EQ(original.m_strTitle, "pump");
  const CRecentModelEntry moved(std::move(source));
  EXPECT_TRUE(same(moved, original));
  EXPECT_TRUE(same(source, original));  // NOLINT(bugprone-use-after-move): moving copies
  CRecentModelEntry assigned;
  assigned = std::move(source);
  EXPECT_TRUE(same(assigned, original));
  EXPECT_TRUE(same(source, original));  // NOLINT(bugprone-use-after-move)
  CRecentModelEntry copied("0/x");
  copied = original;
  EXPECT_TRUE(same(copied, original));
}

}  // namespace
