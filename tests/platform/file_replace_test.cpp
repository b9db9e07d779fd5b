#include "platform/file_replace.h"
#include "platform/os_errors.h"

#include "support/file_modes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kelmshore::detail::AtomicReplacement;
using kelmshore::detail::Durability;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

int Replace(const std::string& target, const std::string& content, Durability durability = Durability::ProcessCrash) {
  AtomicReplacement replacement(target, durability);
  if (const int rc = replacement.Create(); rc != 0) return rc;
  if (const int rc = replacement.Write(content.data(), content.size()); rc != 0) return rc;
  return replacement.Commit();
}

std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// PowerLoss replacements hold the folder open and name files within it;
// ProcessCrash ones take whole paths: both must behave alike.
constexpr Durability kDurabilities[] = {Durability::ProcessCrash, Durability::PowerLoss};

TEST(AtomicReplacementTest, ReplacesKeepingPermissionsAndLinks) {
  KELMSHORE_POSIX_ONLY("mode bits and symbolic links are POSIX's");
  namespace fs = std::filesystem;
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    TempDir dir;
    const std::string target = dir.File("list.txt");
    ASSERT_EQ(Replace(target, "one", durability), 0);
    EXPECT_EQ(ReadFileBytes(target), "one");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    ASSERT_EQ(Replace(target, "two", durability), 0);
    EXPECT_EQ(fs::status(target).permissions(), mode);

    const std::string link = dir.File("link.txt");
    fs::create_symlink("list.txt", link);
    ASSERT_EQ(Replace(link, "three", durability), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "three");
    EXPECT_EQ(EntriesIn(dir.path()), 2u);  // no temporary file left behind

    // A link into another folder: the file is replaced there.
    const std::string inner = dir.File("inner");
    ASSERT_TRUE(fs::create_directory(inner));
    WriteFileBytes(inner + "/real.txt", "old");
    const std::string outer = dir.File("outer.txt");
    fs::create_symlink("inner/real.txt", outer);
    ASSERT_EQ(Replace(outer, "four", durability), 0);
    EXPECT_TRUE(fs::is_symlink(outer));
    EXPECT_EQ(ReadFileBytes(inner + "/real.txt"), "four");
    EXPECT_EQ(EntriesIn(inner), 1u);
  }
}

TEST(AtomicReplacementTest, AbandonedReplacementLeavesTargetAsItWas) {
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    TempDir dir;
    const std::string target = dir.File("log.xml");
    WriteFileBytes(target, "old");
    {
      AtomicReplacement replacement(target, durability);
      ASSERT_EQ(replacement.Create(), 0);
      ASSERT_EQ(replacement.Write("new", 3), 0);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    EXPECT_EQ(Replace(dir.File("missing/x.xml"), "x", durability), kelmshore::detail::kErrorPathNotFound);
    EXPECT_EQ(Replace(dir.path(), "x", durability), kelmshore::detail::kErrorIsFolder);
  }
}

TEST(AtomicReplacementTest, ReadOnlyTargetFails) {
  if (kelmshore::test::WritesReadOnlyFiles()) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string target = dir.File("locked.txt");
  WriteFileBytes(target, "keep");
  kelmshore::test::MakeReadOnly(target);
  EXPECT_EQ(Replace(target, "lost"), kelmshore::detail::kErrorAccessDenied);
  EXPECT_EQ(ReadFileBytes(target), "keep");
}

}  // namespace
