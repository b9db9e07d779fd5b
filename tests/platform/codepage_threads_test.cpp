// Threads converting and comparing text in different code pages at once:
// each thread's converters follow its own locale, so every result is the
// one its code page gives, however the threads interleave.
#include "platform/codepage.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <thread>
#include <vector>

namespace {

using kelmshore::detail::CompareNoCase;
using kelmshore::detail::FromUtf8;
using kelmshore::detail::ToUtf8;

struct Page {
  const char* locale;
  const char* narrow;  // in the page
  const char* utf8;
  const char* upper;  // a case pair of the page
  const char* lower;
};

TEST(CodePageThreadsTest, ThreadsInDifferentCodePagesConvertAtOnce) {
  const Page pages[] = {
      {"C.UTF-8", "caf\xC3\xA9", "caf\xC3\xA9", "CAF\xC3\x89", "caf\xC3\xA9"},
      {"en_US.CP1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC", "CAF\xC9 \xD6", "caf\xE9 \xF6"},
      {"ja_JP.SJIS", "\x95\x5C\\\x7E", "\xE8\xA1\xA8\\~", "\x82\x60", "\x82\x81"},
  };
  const auto coverage = kelmshore::test::ForEachLocale(pages, [](const Page&) {});
  if (coverage.Incomplete()) GTEST_SKIP() << coverage.missing;

  // Two threads per page, so that threads of one page share nothing either.
  constexpr std::size_t kThreads = 2 * std::size(pages);
  constexpr int kRounds = 300;
  std::vector<int> failures(kThreads, -1);  // -1: the page was not the thread's
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pages, &failures, t] {
      const Page& page = pages[t % std::size(pages)];
      const kelmshore::test::ScopedThreadLocale locale(page.locale);
      if (!locale.Active()) return;  // Windows: the process's one code page
      int wrong = 0;
      for (int round = 0; round < kRounds; ++round) {
        if (ToUtf8(page.narrow) != page.utf8) ++wrong;
        if (FromUtf8(page.utf8) != page.narrow) ++wrong;
        if (CompareNoCase(page.upper, page.lower) != 0) ++wrong;
      }
      failures[t] = wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();

  int ran = 0;
  for (std::size_t t = 0; t < kThreads; ++t) {
    if (failures[t] < 0) continue;
    ++ran;
    EXPECT_EQ(failures[t], 0) << pages[t % std::size(pages)].locale;
  }
  EXPECT_GT(ran, 0);
}

}  // namespace
