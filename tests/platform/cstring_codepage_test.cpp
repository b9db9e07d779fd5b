// CString in the active code page: UTF-8 (also for the C locale), Shift-JIS
// and CP1252.
#include <kelmshore/platform/cstring.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "ab", then a Shift-JIS character whose trail byte is 0x5C, then "\c".
const char kShiftJisPath[] = "ab\x95\x5C\\c";

TEST(CStringCodePageTest, ShiftJisTrailByteIsNotABackslash) {
  KELMSHORE_REQUIRE_LOCALE(locale, "ja_JP.SJIS");
  const CString s(kShiftJisPath);
  EXPECT_EQ(s.Find('\\'), 4);
  EXPECT_EQ(s.ReverseFind('\\'), 4);
  EXPECT_EQ(CString("\x95\x5C").Find('\\'), -1);
  EXPECT_EQ(CString("\x95\x5C").ReverseFind('\\'), -1);
  EXPECT_EQ(CString("x\\\x83\x5C").ReverseFind('\\'), 1);
  EXPECT_EQ(s.Find("\\c"), 4);
  EXPECT_EQ(s.FindOneOf("\\/"), 4);
  // A set holding the whole character finds it; its trail byte alone does not.
  EXPECT_EQ(s.FindOneOf("\x95\x5C"), 2);
  EXPECT_EQ(CString("a\x95\x5C").FindOneOf("\x5C"), -1);
  CString replaced(kShiftJisPath);
  EXPECT_EQ(replaced.Replace('\\', '/'), 1);
  EXPECT_STREQ(replaced, "ab\x95\x5C/c");
}

// The rows code page 932 adds to Shift-JIS (NEC's row 13, NEC's and IBM's
// kanji) step as one character too: their trail byte may be 0x5C.
TEST(CStringCodePageTest, CodePage932ExtensionsAreWholeCharacters) {
  KELMSHORE_REQUIRE_LOCALE(locale, "ja_JP.SJIS");
  for (const char* character : {"\x87\x5C", "\xED\x5C", "\xFA\x5C", "\xFB\x5C"}) {
    const CString path = CString("d") + character + "\\f";
    EXPECT_EQ(path.Find('\\'), 3) << path;
    EXPECT_EQ(CString(character).ReverseFind('\\'), -1) << path;
    EXPECT_EQ((CString(character) + "A").CompareNoCase(CString(character) + "a"), 0) << path;
  }
}

TEST(CStringCodePageTest, ShiftJisBytesInUtf8AreSingleBytes) {
  KELMSHORE_REQUIRE_LOCALE(locale, "C.UTF-8");
  // 0x95 is no UTF-8 lead byte, so the 0x5C after it is a backslash here.
  EXPECT_EQ(CString(kShiftJisPath).Find('\\'), 3);
}

struct FoldCase {
  const char* locale;
  const char* upper;
  const char* lower;
};

TEST(CStringCodePageTest, CaseInsensitiveComparisonFoldsLettersOfTheCodePage) {
  const FoldCase cases[] = {
      {"en_US.CP1252", "CAF\xC9 \xC0 \xD6", "caf\xE9 \xE0 \xF6"},
      {"C.UTF-8", "CAF\xC3\x89 \xC3\x80 \xC3\x96", "caf\xC3\xA9 \xC3\xA0 \xC3\xB6"},
      {"C", "CAF\xC3\x89", "caf\xC3\xA9"},     // the C locale reads as UTF-8
      {"ja_JP.SJIS", "\x82\x60", "\x82\x81"},  // full-width A and a
  };
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const FoldCase& c) {
    EXPECT_EQ(CString(c.upper).CompareNoCase(c.lower), 0) << c.locale;
    EXPECT_NE(CString(c.upper).Compare(c.lower), 0) << c.locale;
  });
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

TEST(CStringCodePageTest, CaseChangeInSingleByteCodePage) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  CString s("caf\xE9");
  s.MakeUpper();
  EXPECT_STREQ(s, "CAF\xC9");
}

TEST(CStringCodePageTest, BrokenSequencesCompareByTheirBytes) {
  KELMSHORE_REQUIRE_LOCALE(locale, "C.UTF-8");
  EXPECT_NE(CString("\xC3").CompareNoCase("\xC4"), 0);
  EXPECT_EQ(CString("a\xFF").CompareNoCase("A\xFF"), 0);
}

}  // namespace
