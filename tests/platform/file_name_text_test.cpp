// File names through the DOM's UTF-8 and back, in every code page the
// suites have: every name of one or two bytes.
#include "platform/file_name_text.h"

#include "platform/codepage.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::detail::FileNameFromUtf8;
using kelmshore::detail::FileNameToUtf8;

TEST(FileNameTextTest, EveryNameComesBackAndTextCrossesAsText) {
  const struct { const char* locale; } cases[] = {{"C"}, {"C.UTF-8"}, {"en_US.CP1252"}, {"ja_JP.SJIS"}};
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    kelmshore::test::ForEachShortName([&](const std::string& name) {
      const std::string utf8 = FileNameToUtf8(name);
      const std::string text = kelmshore::detail::ToUtf8(name);
      // A name that is text of the code page crosses as that text.
      const bool isText = kelmshore::detail::FromUtf8(text) == name;
      if (FileNameFromUtf8(utf8) == name && (!isText || utf8 == text)) return true;
      ADD_FAILURE() << c.locale << ": " << testing::PrintToString(name) << " crosses as "
                    << testing::PrintToString(utf8);
      return false;
    });
  });
  // Windows has one code page per process: the others cannot apply there.
  if (kelmshore::test::kOnWindows ? coverage.ran == 0 : !coverage.missing.empty()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
