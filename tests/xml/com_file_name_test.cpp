// File names through the SDK's UTF-16 BSTR, as the wrappers hand them to
// the document on Windows: every name of one or two bytes, in each code
// page the suites run under.
#include "platform/codepage.h"
#include "platform/file_name_text.h"
#include "support/test_support.h"
#include "xml/bstr_holder.h"
#include "xml/com_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using kelmshore::detail::BstrHolder;

std::wstring_view Units(const BstrHolder& text) { return std::wstring_view(text.Get(), SysStringLen(text.Get())); }

TEST(ComFileNameTest, EveryNameComesBackAndTextCrossesAsText) {
  const struct {
    const char* locale;
  } cases[] = {{"en_US.CP1252"}, {"ja_JP.SJIS"}, {"C.UTF-8"}};
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    int failures = 0;
    for (int first = 1; first < 256 && failures < 5; ++first) {
      for (int second = 0; second < 256 && failures < 5; ++second) {
        std::string name(1, static_cast<char>(first));
        if (second != 0) name += static_cast<char>(second);
        const BstrHolder named(kelmshore::detail::NewComFileName(kelmshore::detail::FileNameToUtf8(name)));
        const std::string back = kelmshore::detail::FileNameFromUtf8(kelmshore::detail::FileNameUtf8Of(named.Get()));
        // A name that is text of the code page crosses as that text's BSTR.
        const std::string text = kelmshore::detail::ToUtf8(name);
        const bool isText = kelmshore::detail::FromUtf8(text) == name;
        const BstrHolder asText(kelmshore::detail::NewComText(text));
        if (back != name || (isText && Units(named) != Units(asText))) {
          ++failures;
          ADD_FAILURE() << c.locale << ": " << first << " " << second << " comes back as " << back;
        }
      }
    }
  });
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
