/*
 * Feeds registry export text to ParseRegFile and compares the key changes it returns. Render turns
 * those changes into one line, so that a table row can state its whole expectation as text. A
 * malformed line costs only itself, and a malformed section only its own values; parsing then goes
 * on. Further tests cover the header, the depth limit and the encodings, and the last one only
 * asks that arbitrary input comes back.
 */
#include "registry/reg_file.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace {

using kelmshore::detail::ParseRegFile;
using kelmshore::detail::RegKeyChange;
using namespace std::string_view_literals;

// Ends with a blank line, so a body appended to it starts on a fresh line.
constexpr char kVersion5[] = "Windows Registry Editor Version 5.00\r\n\r\n";

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Without the cast, a byte such as 0xE9 could be negative and print as ffffffe9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      // Room for a backslash, an x, two digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
}

// "+A\B x=1:text\x00 | -A\C": created or removed keys with their values
// (type number and data).
std::string Render(const std::vector<RegKeyChange>& changes) {
  std::string out;
  for (const RegKeyChange& change : changes) {
    if (!out.empty()) out += " | ";
    out += change.remove ? "-" : "+";
    // The root is not part of the path, so a change to the root itself shows as a bare sign, as in
    // "+ r=1:1\x00".
    for (std::size_t i = 0; i < change.path.size(); ++i) out += (i == 0 ? "" : "\\") + Escaped(change.path[i]);
    for (const auto& value : change.values) {
      out += " " + (value.name.empty() ? std::string("@") : Escaped(value.name)) + "=";
      // A value without data stands for its deletion and is shown as "-".
      out += value.value ? std::to_string(value.value->type) + ":" + Escaped(value.value->data) : "-";
    }
  }
  return out;
}

// The body is a view so that one row can hold a zero character; an ordinary literal would end
// there.
struct ParseCase {
  const char* what;
  std::string_view body;  // after a version 5 header
  const char* expected;
};

// Strings come back with their closing zero and dwords in little-endian order: 0000010a gives 0a
// 01 00 00. Data of the text types is converted, so 41,00,e9,00,00,00 under hex(2) becomes A, the
// two UTF-8 bytes of é and one zero. A continuation needs a comma before the backslash, and a
// section line ends an unfinished one but still opens its key.
const ParseCase kCases[] = {
    {"string", "[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"text\"", "+A x=1:text\\x00"},
    {"string escapes", "[HKLM\\A]\n\"x\"=\"a\\\\b\\\"c\\d\"", "+A x=1:a\\b\"c\\d\\x00"},
    {"escaped name", "[HKLM\\A]\n\"a\\\"b\\\\\"=\"v\"", "+A a\"b\\=1:v\\x00"},
    {"unnamed value", "[HKLM\\A]\n@=\"v\"\n\"\"=\"w\"", "+A @=1:v\\x00 @=1:w\\x00"},
    {"blanks around =", "[HKLM\\A]\n  \"x\" =\t\"y\"  ", "+A x=1:y\\x00"},
    {"dword", "[HKLM\\A]\n\"d\"=dword:0000010a\n\"e\"=DWORD:a", "+A d=4:\\x0a\\x01\\x00\\x00 e=4:\\x0a\\x00\\x00\\x00"},
    {"hex", "[HKLM\\A]\n\"b\"=hex:01,FF, 7\n\"e\"=hex:", "+A b=3:\\x01\\xff\\x07 e=3:"},
    {"hex with a type", "[HKLM\\A]\n\"q\"=hex(b):01,00,00,00,00,00,00,00\n\"n\"=hex(0):",
     "+A q=11:\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00 n=0:"},
    {"hex text types are UTF-16LE", "[HKLM\\A]\n\"e\"=hex(2):41,00,e9,00,00,00\n\"m\"=hex(7):61,00,00,00,00,00",
     "+A e=2:A\\xc3\\xa9\\x00 m=7:a\\x00\\x00"},
    {"continuation lines", "[HKLM\\A]\n\"b\"=hex:01,\\\n  02,\\\r\n  03\n\"c\"=hex:\\\n  04",
     "+A b=3:\\x01\\x02\\x03 c=3:\\x04"},
    {"deletions", "[HKLM\\A]\n\"x\"=-\n@=-\n[-HKLM\\A\\B]\n\"lost\"=\"1\"", "+A x=- @=- | -A\\B"},
    {"root names ignore case", "[hkey_local_machine\\A]\n[hklm\\B\\]\n[HKLM]\n\"r\"=\"1\"", "+A | +B | + r=1:1\\x00"},
    {"other roots are ignored", "[HKEY_CURRENT_USER\\A]\n\"x\"=\"y\"\n[HKEY_LOCAL_MACHINEX\\A]\n\"x\"=\"y\"", ""},
    {"comments and stray lines", "; [HKLM\\C]\n[HKLM\\A]\n; \"x\"=\"y\"\nplain text\n\"z\"=\"1\"", "+A z=1:1\\x00"},
    {"values before any key are dropped", "\"x\"=\"y\"\n[HKLM\\A]", "+A"},

    {"malformed section drops its values", "[HKLM\\A]\n\"x\"=\"1\"\n[HKLM\\B\n\"y\"=\"2\"", "+A x=1:1\\x00"},
    {"empty key name", "[HKLM\\A\\\\B]\n\"y\"=\"2\"\n[HKLM\\\\]", ""},
    {"removing the root", "[-HKLM]\n\"y\"=\"2\"", ""},
    {"zero character in a section", "[HKLM\\A\0B]\n\"y\"=\"2\""sv, ""},
    {"unterminated string", "[HKLM\\A]\n\"x\"=\"abc\n\"n\"=\"ok\"", "+A n=1:ok\\x00"},
    {"text after the string", "[HKLM\\A]\n\"x\"=\"a\" b\n\"y\"=\"a\"\"b\"", "+A"},
    {"no equals sign", "[HKLM\\A]\n\"x\" \"a\"\n@\"a\"\n\"y\"=", "+A"},
    {"bad dword", "[HKLM\\A]\n\"a\"=dword:123456789\n\"b\"=dword:xyz\n\"c\"=dword:\n\"d\"=dword:1 2", "+A"},
    {"bad hex",
     "[HKLM\\A]\n\"a\"=hex:01,\n\"b\"=hex:0102\n\"c\"=hex:,01\n\"d\"=hex(:01\n\"e\"=hex(2x):01\n\"f\"=hexa:01", "+A"},
    {"continuation into a section", "[HKLM\\A]\n\"b\"=hex:01,\\\n[HKLM\\B]\n\"c\"=\"d\"", "+A | +B c=1:d\\x00"},
    {"continuation at the end", "[HKLM\\A]\n\"b\"=hex:01,\\", "+A"},
    {"continuation after a byte", "[HKLM\\A]\n\"b\"=hex:01\\\n  02", "+A"},
    {"unknown data", "[HKLM\\A]\n\"b\"=str:abc\n\"c\"=1234", "+A"},
};

TEST(RegFileTest, ParsesEachSyntaxElement) {
  for (const ParseCase& c : kCases) {
    EXPECT_EQ(Render(ParseRegFile(std::string(kVersion5) + std::string(c.body))), c.expected) << c.what;
  }
}

TEST(RegFileTest, KeyPathsDeeperThanTheRegistryAllowsAreSkipped) {
  std::string deep = "[HKLM";
  // Makes a path of 513 levels, one more than is accepted.
  for (int i = 0; i < 513; ++i) deep += "\\k";
  EXPECT_EQ(Render(ParseRegFile(std::string(kVersion5) + deep + "]\n\"x\"=\"1\"")), "");
  // Each level is two characters, so cutting two leaves exactly 512, which passes.
  EXPECT_EQ(ParseRegFile(std::string(kVersion5) + deep.substr(0, deep.size() - 2) + "]").size(), 1u);
}

// Blanks and empty lines around the header are accepted, but a different version number, or no
// header at all, makes the whole file yield nothing.
TEST(RegFileTest, NeedsOneOfTheTwoHeaders) {
  const std::string body = "\r\n[HKLM\\A]\r\n";
  EXPECT_EQ(Render(ParseRegFile("REGEDIT4" + body)), "+A");
  EXPECT_EQ(Render(ParseRegFile("\r\n  Windows Registry Editor Version 5.00 " + body)), "+A");
  EXPECT_EQ(Render(ParseRegFile(body)), "");
  EXPECT_EQ(Render(ParseRegFile("REGEDIT5" + body)), "");
  EXPECT_EQ(Render(ParseRegFile("Windows Registry Editor Version 5.01" + body)), "");
  EXPECT_EQ(Render(ParseRegFile("")), "");
}

// Valid for ASCII only: each character becomes its own byte followed by a zero high byte.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(RegFileTest, ReadsEveryEncodingToUtf8) {
  const std::string expected = "+A x=1:\\xc3\\xa9\\x00";  // é
  const std::string body = "\r\n[HKLM\\A]\r\n\"x\"=\"\xC3\xA9\"\r\n";
  // kVersion5 already ends its line, so the first CR LF of the body is cut off.
  EXPECT_EQ(Render(ParseRegFile(kVersion5 + body.substr(2))), expected) << "UTF-8";
  EXPECT_EQ(Render(ParseRegFile("\xEF\xBB\xBFWindows Registry Editor Version 5.00" + body)), expected)
      << "UTF-8 with a mark";
  std::string utf16 = "\xFF\xFE" + Utf16Le("Windows Registry Editor Version 5.00\r\n[HKLM\\A]\r\n\"x\"=\"");
  // The length is given because the unit for é contains a zero byte, which would otherwise end the
  // literal.
  utf16 += std::string("\xE9\x00", 2) + Utf16Le("\"\r\n");
  EXPECT_EQ(Render(ParseRegFile(utf16)), expected) << "UTF-16LE";
  EXPECT_EQ(Render(ParseRegFile("REGEDIT4\r[HKLM\\A]\r\"x\"=\"\xC3\xA9\"\r")), expected) << "lone CR line ends";
}

TEST(RegFileTest, Utf16SurrogatePairsDecodeAndBrokenOnesAreReplaced) {
  std::string utf16 = "\xFF\xFE" + Utf16Le("Windows Registry Editor Version 5.00\n[HKLM\\A]\n\"x\"=\"");
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits are 0x3D and its lower ten 0x200, which
  // gives D83D and DE00, stored low byte first.
  utf16 += std::string("\x3D\xD8\x00\xDE", 4);  // U+1F600
  // Becomes U+FFFD, ef bf bd in UTF-8. The quote after it must not be swallowed as the missing
  // half, or the string would have no end.
  utf16 += std::string("\x00\xD8", 2);          // a lone high surrogate
  utf16 += Utf16Le("\"\n") + "z";               // an odd last byte
  EXPECT_EQ(Render(ParseRegFile(utf16)), "+A x=1:\\xf0\\x9f\\x98\\x80\\xef\\xbf\\xbd\\x00");
}

TEST(RegFileTest, NarrowTextThatIsNotUtf8IsReadInTheActiveCodePage) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  // E9 followed by a bracket or a quote is not valid UTF-8, so the code page applies to the key
  // name and the string. Under this header hex(2) holds narrow bytes too: e9,00 is é and the
  // closing zero, not one UTF-16 unit.
  const std::string file = "REGEDIT4\r\n[HKLM\\Caf\xE9]\r\n\"x\"=\"\xE9\"\r\n\"e\"=hex(2):e9,00\r\n";
  EXPECT_EQ(Render(ParseRegFile(file)), "+Caf\\xc3\\xa9 x=1:\\xc3\\xa9\\x00 e=2:\\xc3\\xa9\\x00");
}

// A fuzz target calls ParseRegFile the same way; here random and cut-off
// input only has to come back without a crash (the sanitizer build checks
// the memory accesses).
TEST(RegFileTest, SurvivesRandomAndTruncatedInput) {
  const std::string fixture =
      kelmshore::test::ReadFileBytes(std::string(KELMSHORE_FIXTURES_DIR) + "/registry/windows_export_v5.reg");
  // An empty fixture would leave the loop below with nothing to cut.
  ASSERT_FALSE(fixture.empty());
  // Cuts after every byte, so lines, escapes and continuations all end early somewhere; the last
  // round parses the whole file.
  for (std::size_t length = 0; length <= fixture.size(); ++length) ParseRegFile(fixture.substr(0, length));

  // A fixed seed gives the same sequence on every run, so a failure can be repeated.
  std::mt19937 random(20261223);
  const std::string alphabet = "[]\\\"@=-,:;()hexdword0123456789abcdefHKLM\r\n \t\xFF\xFE\xEF\xBB\xBF";
  for (int round = 0; round < 2000; ++round) {
    // Half of the rounds carry a valid header, because input without one seldom gets past the
    // header check.
    std::string input = round % 2 == 0 ? std::string(kVersion5) : std::string();
    const std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      // Every third round uses raw bytes. The others draw from the characters of the syntax, which
      // reach deeper into the parser.
      input += round % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    }
    ParseRegFile(input);
  }
}

}  // namespace
