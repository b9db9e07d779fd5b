// Text between the active code page and UTF-8.
#include "platform/codepage.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using kelmshore::detail::FromUtf8;
using kelmshore::detail::ToUtf8;

TEST(CodePageConversionTest, Cp1252RoundTrip) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  EXPECT_EQ(ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(FromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 \x80");
  EXPECT_EQ(FromUtf8("\xE6\x97\xA5 x"), "? x");  // not in the code page
  EXPECT_EQ(ToUtf8("\x81"), "\xEF\xBF\xBD");     // unassigned in CP1252
}

TEST(CodePageConversionTest, ShiftJisRoundTrip) {
  KELMSHORE_REQUIRE_LOCALE(locale, "ja_JP.SJIS");
  EXPECT_EQ(ToUtf8("\x95\x5C"), "\xE8\xA1\xA8");  // U+8868
  EXPECT_EQ(FromUtf8("\xE8\xA1\xA8"), "\x95\x5C");
  EXPECT_EQ(ToUtf8("a\x95"), "a\xEF\xBF\xBD");  // a lead byte cut off
}

TEST(CodePageConversionTest, Utf8IsCheckedNotConverted) {
  struct Page {
    const char* locale;
  };
  const Page pages[] = {{"C.UTF-8"}, {"C"}};  // the C locale reads as UTF-8
  const auto coverage = kelmshore::test::ForEachLocale(pages, [](const Page& page) {
    EXPECT_EQ(ToUtf8("caf\xC3\xA9"), "caf\xC3\xA9") << page.locale;
    EXPECT_EQ(ToUtf8("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD") << page.locale;
    EXPECT_EQ(ToUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << page.locale;  // a surrogate
    EXPECT_EQ(FromUtf8("\xE2\x82\xAC"), "\xE2\x82\xAC") << page.locale;
  });
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
