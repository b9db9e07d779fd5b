// Character sets by the names XML declarations give them: the same bytes on
// every platform, whichever converter is underneath.
#include "platform/charset.h"
#include "platform/os_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::detail::DecodeToUtf8;
using kelmshore::detail::EncodeFromUtf8;

struct CharsetCase {
  const char* charset;
  std::string utf8;
  std::string bytes;  // what utf8 encodes to; decoding it gives utf8 back
};

// U+00E9, U+20AC, U+65E5 and U+1F600 as UTF-8.
const std::string kE = "\xC3\xA9";
const std::string kEuro = "\xE2\x82\xAC";
const std::string kSun = "\xE6\x97\xA5";
const std::string kSmile = "\xF0\x9F\x98\x80";

TEST(CharsetTest, EncodesAndDecodesByName) {
  // Names match in either case, as Shift_JIS and shift_jis show. Plain UTF-16 is written
  // little-endian after a byte order mark, and decoding drops the mark; UTF-16BE has none. U+1F600
  // becomes the pair D83D DE00, stored as 3D D8 00 DE. The lengths 8 and 4 are passed because the
  // bytes contain zeros, where a plain literal would end.
  const CharsetCase cases[] = {
      {"windows-1252", "<a>" + kE + kEuro + "</a>", "<a>\xE9\x80</a>"},
      {"ISO-8859-1", "caf" + kE, "caf\xE9"},
      {"Shift_JIS", kSun + "x", "\x93\xFAx"},
      {"shift_jis", kSun, "\x93\xFA"},
      {"EUC-JP", kSun, "\xC6\xFC"},
      {"US-ASCII", "plain", "plain"},
      {"UTF-16", "a" + kSmile,
       std::string("\xFF\xFE"
                   "a\0"
                   "\x3D\xD8\x00\xDE",
                   8)},
      {"UTF-16BE", "a" + kE, std::string("\0a\0\xE9", 4)},
  };
  for (const CharsetCase& c : cases) {
    std::string bytes;
    ASSERT_EQ(EncodeFromUtf8(c.charset, c.utf8, bytes), 0) << c.charset;
    EXPECT_EQ(bytes, c.bytes) << c.charset;
    std::string utf8;
    ASSERT_EQ(DecodeToUtf8(c.charset, c.bytes, utf8), 0) << c.charset;
    EXPECT_EQ(utf8, c.utf8) << c.charset;
  }
}

TEST(CharsetTest, WhatTheSetCannotHoldBecomesACharacterReference) {
  // The reference gives the code point in decimal, so U+1F600 becomes a single 128512 and not two
  // surrogates. A broken byte counts as U+FFFD, which is 65533. The literal is split after the FF
  // byte because a hex escape would take the b as another digit.
  const CharsetCase cases[] = {
      {"windows-1252", kSun + kSmile, "&#26085;&#128512;"},
      {"ISO-8859-1", kEuro, "&#8364;"},
      {"Shift_JIS", kE + kEuro, "&#233;&#8364;"},
      {"US-ASCII", kE, "&#233;"},
      {"windows-1252",
       "a\xFF"
       "b",
       "a&#65533;b"},  // broken UTF-8
  };
  for (const CharsetCase& c : cases) {
    std::string bytes;
    ASSERT_EQ(EncodeFromUtf8(c.charset, c.utf8, bytes), 0) << c.charset;
    EXPECT_EQ(bytes, c.bytes) << c.charset;
  }
}

TEST(CharsetTest, BrokenInputDecodesAsReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // Decoding still returns 0 here. In the last case DC00 and D800 are both unpaired, yet the b
  // between them survives: each takes up its own two bytes and no more.
  const CharsetCase cases[] = {
      {"windows-1252", replacement + "x", "\x81x"},  // unassigned
      {"Shift_JIS", "a" + replacement, "a\x81"},     // a lead byte cut off
      {"US-ASCII", "a" + replacement, "a\xE9"},
      {"UTF-16LE", "a" + replacement, std::string("a\0\0", 3)},  // half a unit
      // Lone surrogates, each one unit: what follows is read in step.
      {"UTF-16LE", "a" + replacement + "b",
       std::string("a\0\x00\xD8"
                   "b\0",
                   6)},
      {"UTF-16BE", replacement + "b" + replacement, std::string("\xDC\x00\0b\xD8\x00", 6)},
  };
  for (const CharsetCase& c : cases) {
    std::string utf8;
    ASSERT_EQ(DecodeToUtf8(c.charset, c.bytes, utf8), 0) << c.charset;
    EXPECT_EQ(utf8, c.utf8) << c.charset;
  }
}

// An unknown name is an error in both directions, unlike characters or bytes that do not convert,
// which still return 0.
TEST(CharsetTest, UnknownCharsetIsRefused) {
  std::string out;
  EXPECT_EQ(DecodeToUtf8("no-such-set", "x", out), kelmshore::detail::kErrorInvalidArgument);
  EXPECT_EQ(EncodeFromUtf8("no-such-set", "x", out), kelmshore::detail::kErrorInvalidArgument);
}

}  // namespace
