// The inputs the fuzz targets once failed on, and their seeds, fed through
// the same entry points: a fault that comes back aborts this test.
#include "fuzz_targets.h"

#include <kelmshore/platform/cstring.h>
#include <kelmshore/xml/com_exception.h>
#include <kelmshore/xml/dom_wrappers.h>
#include <kelmshore/xml/factories.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace {

using Entry = int (*)(const std::uint8_t*, std::size_t);

struct Target {
  const char* name;
  Entry entry;
};

constexpr Target kTargets[] = {
    {"cstring_codepage", kelmshore::fuzz::CStringCodePageInput},
    {"dom_round_trip", kelmshore::fuzz::DomRoundTripInput},
    {"log_load", kelmshore::fuzz::LogLoadInput},
    {"markup_differential", kelmshore::fuzz::MarkupDifferentialInput},
    {"recent_entry", kelmshore::fuzz::RecentEntryInput},
    {"recent_list", kelmshore::fuzz::RecentListInput},
    {"reg_file", kelmshore::fuzz::RegFileInput},
    {"version", kelmshore::fuzz::VersionInput},
};

int FeedFolder(const std::string& folder, Entry entry) {
  if (!std::filesystem::is_directory(folder)) return 0;
  int fed = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(item.path().string());
    const std::string bytes = kelmshore::test::ReadFileBytes(item.path());
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++fed;
  }
  return fed;
}

TEST(FuzzRegressionTest, KeptInputsAndSeedsPassEveryTarget) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    const int seeds = FeedFolder(std::string(KELMSHORE_FUZZ_CORPUS_DIR) + "/" + target.name, target.entry);
    EXPECT_GT(seeds, 0);
    FeedFolder(std::string(KELMSHORE_FIXTURES_DIR) + "/fuzz/" + target.name, target.entry);
  }
}

// Found by fuzzing: a double given to an integer conversion was cast
// whatever its value, which is undefined beyond the integer's range.
TEST(FuzzRegressionTest, DoublesOutsideTheIntegerRangeSaturate) {
  const double infinity = std::numeric_limits<double>::infinity();
  CString text;
  text.Format("%d %d %u %u %x", infinity, -1e300, std::nan(""), -2.5, 1e300);
  EXPECT_EQ(text, "9223372036854775807 -9223372036854775808 0 0 ffffffffffffffff");
}

// Found by fuzzing: a document declaring UTF-7 was saved with its markup
// encoded too, a file that never loads again; the save is refused instead.
TEST(FuzzRegressionTest, SaveRefusesAnEncodingThatHidesTheDeclaration) {
  kelmshore::test::TempDir dir;
  const std::string name = dir.File("log.xml");
  kelmshore::test::WriteFileBytes(name, "old");
  CXMLDOMDocument2 document = CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL);
  ASSERT_TRUE(document.LoadXML("<?xml version=\"1.0\" encoding=\"utf-7\"?><Models/>"));
  bool refused = false;
  try {
    document.Save(name.c_str());
  } catch (CComException* e) {
    e->Delete();
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(kelmshore::test::ReadFileBytes(name), "old");
}

}  // namespace
