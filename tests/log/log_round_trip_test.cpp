// Random text through save and load: what the file cannot hold comes back
// as the code page's form of U+FFFD, everything else as it was.
#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"
#include "log/test_logger.h"
#include "support/system_dom.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kelmshore::test::Describe;
using kelmshore::test::TempDir;
using kelmshore::test::TestLogger;

// The bytes handed to the logger and the bytes a load must give back for them; they differ only
// where the file cannot hold the text.
struct Token {
  std::string written;
  std::string readBack;
};

struct CodePage {
  const char* locale;
  std::vector<Token> tokens;
};

// XML 1.0 has no place for control characters other than tab, line feed and carriage return, so
// \x01, \x1F and \x0B come back as the replacement.
std::vector<Token> CommonTokens(const std::string& replacement) {
  return {{"a", "a"},
          {"Z", "Z"},
          {" ", " "},
          {"<", "<"},
          {">", ">"},
          {"&", "&"},
          {"\"", "\""},
          {"'", "'"},
          {"\r", "\r"},
          {"\n", "\n"},
          {"\t", "\t"},
          {"]]>", "]]>"},
          {"\x01", replacement},
          {"\x1F", replacement},
          {"\x0B", replacement}};
}

// \xFF can never occur in UTF-8, while CP1252 leaves \x81 without a character. CP1252 has no
// U+FFFD either, so its replacement is a question mark. Each token is whole by itself, so joining
// them in any order makes no new character.
std::vector<CodePage> CodePages() {
  std::vector<Token> utf8 = CommonTokens("\xEF\xBF\xBD");
  utf8.insert(utf8.end(), {{"\xC3\xA9", "\xC3\xA9"},
                           {"\xE6\x97\xA5", "\xE6\x97\xA5"},
                           {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                           {"\xFF", "\xEF\xBF\xBD"}});
  std::vector<Token> cp1252 = CommonTokens("?");
  cp1252.insert(cp1252.end(), {{"\xE9", "\xE9"}, {"\x80", "\x80"}, {"\xFF", "\xFF"}, {"\x81", "?"}});
  return {{"C.UTF-8", utf8}, {"en_US.CP1252", cp1252}};
}

TEST(LogRoundTripTest, RandomTextSurvivesSaveAndLoad) {
  KELMSHORE_NOT_ON_SYSTEM_DOM("a log it saved with such text does not load back");
  const auto coverage = kelmshore::test::ForEachLocale(CodePages(), [](const CodePage& page) {
    // The fixed seed is set anew for each code page, so a failing round comes up again on the next
    // run.
    std::mt19937 random(20261223);
    std::uniform_int_distribution<std::size_t> pick(0, page.tokens.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    // Returns the text to log and appends what should be read back to expected. With a length of 0
    // both stay empty.
    auto text = [&](std::string& expected) {
      std::string written;
      for (int n = length(random); n > 0; --n) {
        const Token& t = page.tokens[pick(random)];
        written += t.written;
        expected += t.readBack;
      }
      return written;
    };
    for (int round = 0; round < 60; ++round) {
      TempDir dir;
      TestLogger logger(dir.File("random.xml"));
      std::string expectedName;
      logger.AddModelNode(text(expectedName).c_str());
      std::string expectedMessages;
      for (int m = 0; m < 3; ++m) {
        std::string expected;
        // Drawn in a statement of its own, because expected is filled only once text has run.
        const std::string written = text(expected);
        logger.AddLog(CString(written), 1, m);
        expectedMessages += "1/" + std::to_string(m) + ":" + expected + ";";
      }
      TestLogger reader(dir.File("random.xml"));
      ASSERT_TRUE(reader.LoadLogs()) << page.locale << " round " << round;
      // The three messages have type 1, so they count as warnings: w3 and e0.
      EXPECT_EQ(Describe(reader.Models()), expectedName + " s0 w3 e0 [" + expectedMessages + "]")
          << page.locale << " round " << round;
    }
  });
  // Windows has one code page per process: the others cannot apply there.
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
