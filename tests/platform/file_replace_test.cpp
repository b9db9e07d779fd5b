#include "platform/file_replace.h"
#include "platform/os_errors.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    TempDir dir;
    const std::string target = dir.File("list.txt");
    ASSERT_EQ(Replace(target, "one", durability), 0);
    EXPECT_EQ(ReadFileBytes(target), "one");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(Replace(target, "two", durability), 0);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    const std::string link = dir.File("link.txt");
    ASSERT_EQ(::symlink("list.txt", link.c_str()), 0);
    ASSERT_EQ(Replace(link, "three", durability), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "three");
    EXPECT_EQ(EntriesIn(dir.path()), 2u);  // no temporary file left behind

    // A link into another folder: the file is replaced there.
    const std::string inner = dir.File("inner");
    ASSERT_TRUE(std::filesystem::create_directory(inner));
    WriteFileBytes(inner + "/real.txt", "old");
    const std::string outer = dir.File("outer.txt");
    ASSERT_EQ(::symlink("inner/real.txt", outer.c_str()), 0);
    ASSERT_EQ(Replace(outer, "four", durability), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(outer));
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
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string target = dir.File("locked.txt");
  WriteFileBytes(target, "keep");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(Replace(target, "lost"), kelmshore::detail::kErrorAccessDenied);
  EXPECT_EQ(ReadFileBytes(target), "keep");
}

}  // namespace
