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
  const struct { const char* locale; } cases[] = {{"en_US.CP1252"}, {"ja_JP.SJIS"}, {"C.UTF-8"}};
  const auto coverage = kelmshore::test::ForEachLocale(cases, [](const auto& c) {
    kelmshore::test::ForEachShortName([&](const std::string& name) {
      const BstrHolder named(kelmshore::detail::NewComFileName(kelmshore::detail::FileNameToUtf8(name)));
      const std::string back = kelmshore::detail::FileNameFromUtf8(kelmshore::detail::FileNameUtf8Of(named.Get()));
      // A name that is text of the code page crosses as that text's BSTR.
      const std::string text = kelmshore::detail::ToUtf8(name);
      const bool isText = kelmshore::detail::FromUtf8(text) == name;
      const BstrHolder asText(kelmshore::detail::NewComText(text));
      if (back == name && (!isText || Units(named) == Units(asText))) return true;
      ADD_FAILURE() << c.locale << ": " << testing::PrintToString(name) << " comes back as "
                    << testing::PrintToString(back);
      return false;
    });
  });
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;
}

}  // namespace
