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
  const struct {
    const char* locale;
  } cases[] = {{"C"}, {"C.UTF-8"}, {"en_US.CP1252"}, {"ja_JP.SJIS"}};
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    int failures = 0;
    for (int first = 1; first < 256 && failures < 5; ++first) {
      for (int second = 0; second < 256 && failures < 5; ++second) {
        std::string name(1, static_cast<char>(first));
        if (second != 0) name += static_cast<char>(second);
        const std::string utf8 = FileNameToUtf8(name);
        const std::string text = kelmshore::detail::ToUtf8(name);
        // A name that is text of the code page crosses as that text.
        const bool isText = kelmshore::detail::FromUtf8(text) == name;
        if (FileNameFromUtf8(utf8) != name || (isText && utf8 != text)) {
          ++failures;
          ADD_FAILURE() << c.locale << ": " << first << " " << second << " crosses as " << utf8;
        }
      }
    }
  });
  // Windows has one code page per process: the others cannot apply there.
  if (kelmshore::test::kOnWindows ? coverage.ran == 0 : !coverage.missing.empty()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
