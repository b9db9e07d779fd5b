/*
 * Checks CString one group of operations at a time: cutting, searching, editing in place, direct
 * buffer access, formatting and copying. Substrings and formats are listed in tables; the editing
 * checks run as a chain in which a step starts from the text the previous one left, so their order
 * matters. Out-of-range substring counts are clamped, while an index past the terminator throws.
 */
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/exceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct SubstringCase {
  const char* call;
  CString result;
  const char* expected;
};

// A negative start moves to 0 without shortening the count, so Mid(-2, 3) gives three characters
// and not one.
TEST(CStringTest, SubstringsClampStartAndCount) {
  const CString s("abcdef");
  const SubstringCase cases[] = {
      {"Mid(2, 3)", s.Mid(2, 3), "cde"},
      {"Mid(-2, 3) negative start counts as 0", s.Mid(-2, 3), "abc"},
      {"Mid(2, -1) negative count", s.Mid(2, -1), ""},
      {"Mid(4, 10) count past the end", s.Mid(4, 10), "ef"},
      {"Mid(6, 1) start at the end", s.Mid(6, 1), ""},
      {"Mid(10) start past the end", s.Mid(10), ""},
      {"Mid(-1)", s.Mid(-1), "abcdef"},
      {"Left(3)", s.Left(3), "abc"},
      {"Left(-1)", s.Left(-1), ""},
      {"Left(10)", s.Left(10), "abcdef"},
      {"Right(2)", s.Right(2), "ef"},
      {"Right(-1)", s.Right(-1), ""},
      {"Right(10)", s.Right(10), "abcdef"},
  };
  for (const SubstringCase& c : cases) EXPECT_EQ(std::string(c.result), c.expected) << c.call;
}

// Positions count from the start of the string even when the search starts later: the backslash
// sought from 3 is found at 9, not 6. FindOneOf returns the earliest hit from its set, here the
// space at 14 before the dot at 21.
TEST(CStringTest, SearchesAndComparisons) {
  const CString path("C:\\Models\\Area 2\\pump.dat");
  EXPECT_EQ(path.Find('\\'), 2);
  EXPECT_EQ(path.Find('\\', 3), 9);
  EXPECT_EQ(path.ReverseFind('\\'), 16);
  EXPECT_EQ(path.ReverseFind('.'), 21);
  EXPECT_EQ(path.Find("Area"), 10);
  EXPECT_EQ(path.Find("area"), -1);
  EXPECT_EQ(path.Find("Models", 4), -1);
  EXPECT_EQ(path.Find('x'), -1);
  EXPECT_EQ(path.FindOneOf(" ."), 14);
  EXPECT_EQ(CString("abc").Compare("abd"), -1);
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
  EXPECT_TRUE(CString("a") < CString("b"));
  EXPECT_TRUE(CString("a") == "a");
  EXPECT_TRUE("b" != CString("a"));
}

TEST(CStringTest, EditingMembers) {
  CString s("  line one \t\r\n");
  s.TrimRight();
  EXPECT_STREQ(s, "  line one");
  s.TrimLeft();
  EXPECT_STREQ(s, "line one");
  EXPECT_EQ(s.Replace("one", "two"), 1);
  EXPECT_STREQ(s, "line two");
  EXPECT_EQ(s.Replace('e', 'E'), 1);
  EXPECT_EQ(s.Remove(' '), 1);
  EXPECT_STREQ(s, "linEtwo");
  s.Insert(4, "-");
  s.Delete(0, 2);
  EXPECT_STREQ(s, "nE-two");
  s.MakeUpper();
  EXPECT_STREQ(s, "NE-TWO");
  s += '!';
  s += CString("?");
  EXPECT_STREQ(s + "x", "NE-TWO!?x");
  EXPECT_STREQ("<" + s + '>', "<NE-TWO!?>");
}

TEST(CStringTest, BufferAccessAndIndexes) {
  CString s;
  // Room for 16 characters and the terminator, hence the 17 below. ReleaseBuffer() then finds the
  // new length, 7, from the terminator; with an argument it takes the length given.
  char* buffer = s.GetBuffer(16);
  std::snprintf(buffer, 17, "%s", "written");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 7);
  EXPECT_EQ(s[0], 'w');
  EXPECT_EQ(s.GetAt(7), '\0');  // the terminator may be read
  try {
    s.GetAt(8);
    FAIL() << "no exception";
  } catch (CInvalidArgException* e) {
    e->Delete();
  }
  s.GetBuffer(10);
  s.ReleaseBuffer(3);
  EXPECT_STREQ(s, "wri");
  EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(CStringTest, FormatConvertsEachArgumentToItsConversion) {
  const CString name("pump");
  struct Case {
    CString actual;
    const char* expected;
  };
  auto format = [](auto... args) {
    CString s;
    s.Format(args...);
    return s;
  };
  // The argument's type is checked against the conversion: a mismatch gives empty text or a
  // converted number. %n prints nothing but still uses up the 5, so the %d after it has no
  // argument and gives 0. 2.25 to one digit is an exact tie and goes to the even digit, 2.2.
  const Case cases[] = {
      {format("%d items", 42), "42 items"},
      {format("%.2f", 3.14159), "3.14"},
      {format("%s/%s", name, "x.dat"), "pump/x.dat"},
      {format("[%5s|%-5s]", "ab", name), "[   ab|pump ]"},
      {format("%04x %X %o", 255u, 255, 8), "00ff FF 10"},
      {format("%ld %lu %I64d", 7L, 8UL, 9LL), "7 8 9"},
      {format("%c%c", 'o', 'k'), "ok"},
      {format("100%%"), "100%"},
      {format("%*d|%.*f", 4, 7, 1, 2.25), "   7|2.2"},
      {format("%*d|%.*f", -4, 7, -1, 2.25), "7   |2.250000"},  // negative: left-justified; no precision
      {format("%s", 12), ""},                                  // a number where text is asked for
      {format("%d %d", 1), "1 0"},                             // a missing argument
      {format("%n|%d", 5), "|0"},                              // %n writes nothing
      {format("%f", 2), "2.000000"},                           // an integer where a float is asked for
  };
  for (const Case& c : cases) EXPECT_STREQ(c.actual, c.expected);

  CString longText;
  longText.Format("%s-%s", CString('a', 300), CString('b', 300));
  EXPECT_EQ(longText.GetLength(), 601);

  // The string is both target and argument, so its old text has to be read before it is
  // overwritten.
  CString self("base");
  self.AppendFormat(" %s", self);
  EXPECT_STREQ(self, "base base");
  self.Format("%s!", self);
  EXPECT_STREQ(self, "base base!");
}

TEST(CStringTest, CopiesAreIndependent) {
  CString a("one");
  CString b(a);
  b.SetAt(0, 'O');
  CString c(std::move(b));
  EXPECT_STREQ(a, "one");
  EXPECT_STREQ(c, "One");
  a = a;  // self-assignment keeps the text
  EXPECT_STREQ(a, "one");
  // The pointer lies inside a's own buffer, which has to stay intact until the bytes are copied.
  a = a.GetString() + 1;  // assigning from its own bytes
  EXPECT_STREQ(a, "ne");
}

}  // namespace
