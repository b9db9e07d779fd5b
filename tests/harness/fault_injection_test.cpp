// The file layer's fault seam itself, and atomic replacement under every
// fault it can inject.
#include "platform/fault_injection.h"
#include "platform/file_replace.h"
#include "platform/native_file.h"
#include "platform/os_errors.h"

#include "support/file_faults.h"
#include "support/test_support.h"

#include <kelmshore/platform/file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using kelmshore::detail::AtomicReplacement;
using kelmshore::detail::Durability;
using kelmshore::detail::FileOperation;
using kelmshore::detail::ScopedFaultInjection;
using kelmshore::test::FaultPlan;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

int OpenForReading(const std::string& path) {
  kelmshore::detail::FileOpenRequest request;
  request.share = kelmshore::detail::FileShare::ReadWrite;
  kelmshore::detail::NativeHandle handle = kelmshore::detail::kNoHandle;
  const int rc = kelmshore::detail::OpenNativeFile(path.c_str(), request, handle);
  const kelmshore::detail::UniqueNativeHandle owner(handle);
  return rc;
}

TEST(FaultInjectionTest, InstalledOnlyOnItsThreadForItsScope) {
  TempDir dir;
  const std::string file = dir.File("plain.txt");
  WriteFileBytes(file, "x");
  EXPECT_EQ(ScopedFaultInjection::Active(), nullptr);
  FaultPlan failOpen(FileOperation::Open, 1, kelmshore::detail::kErrorAccessDenied);
  {
    const ScopedFaultInjection outer(failOpen);
    int otherThread = -1;
    std::thread([&] { otherThread = OpenForReading(file); }).join();
    EXPECT_EQ(otherThread, 0);
    EXPECT_TRUE(failOpen.Operations().empty());
    {
      FaultPlan counter;
      const ScopedFaultInjection inner(counter);
      EXPECT_EQ(OpenForReading(file), 0);
      EXPECT_EQ(counter.Count(FileOperation::Open), 1);
    }
    EXPECT_EQ(OpenForReading(file), kelmshore::detail::kErrorAccessDenied);
    EXPECT_EQ(OpenForReading(file), 0);  // only the first open was to fail
  }
  EXPECT_EQ(ScopedFaultInjection::Active(), nullptr);
}

int Replace(const std::string& target, const std::string& content) {
  AtomicReplacement replacement(target, Durability::PowerLoss);
  if (const int rc = replacement.Create(); rc != 0) return rc;
  if (const int rc = replacement.Write(content.data(), content.size()); rc != 0) return rc;
  return replacement.Commit();
}

// Every fault is reported, and leaves the old file with no temporary file
// beside it; only the folder sync, after the rename, finds the new one.
TEST(AtomicReplacementFaultTest, EveryFaultIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  const std::string target = dir.File("target.xml");
  WriteFileBytes(target, "old");
  FaultPlan counter;
  {
    const ScopedFaultInjection injection(counter);
    ASSERT_EQ(Replace(target, "new"), 0);
  }
  // The content, then the folder on POSIX; Windows renames write-through
  // in place of the folder's sync.
  const kelmshore::test::PerPlatform<int> contentAndFolder{2, 1};
  const int syncs = counter.Count(FileOperation::Sync);
  ASSERT_EQ(syncs, contentAndFolder.Native());
  const int rounds = kelmshore::test::ForEachFault(counter, [&](FileOperation operation, int nth, int error) {
    WriteFileBytes(target, "old");
    FaultPlan plan(operation, nth, error);
    {
      const ScopedFaultInjection injection(plan);
      EXPECT_EQ(Replace(target, "new"), error);
    }
    const bool afterRename = operation == FileOperation::Sync && nth == 2;
    EXPECT_EQ(ReadFileBytes(target), afterRename ? "new" : "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  });
  EXPECT_EQ(rounds, 3 * (4 + syncs));  // open, write, the syncs, close and rename, three errors each
}

// Content written by name after the handle was closed is synced before the
// rename, not the empty file that the handle saw.
TEST(AtomicReplacementFaultTest, PowerLossSyncFollowsTheLastWrite) {
  TempDir dir;
  const std::string target = dir.File("list.mru");
  FaultPlan plan;
  {
    const ScopedFaultInjection injection(plan);
    AtomicReplacement replacement(target, Durability::PowerLoss);
    ASSERT_EQ(replacement.Create(), 0);
    ASSERT_EQ(replacement.CloseHandle(), 0);
    CStdioFile byName;
    ASSERT_TRUE(byName.Open(replacement.TempPath().c_str(), CFile::modeCreate | CFile::modeWrite));
    byName.WriteString("content\n");
    byName.Close();
    ASSERT_EQ(replacement.Commit(), 0);
  }
  EXPECT_EQ(ReadFileBytes(target), "content\r\n");
  const auto& done = plan.Operations();
  const auto lastWrite = std::find(done.rbegin(), done.rend(), FileOperation::Write).base();
  const auto rename = std::find(done.begin(), done.end(), FileOperation::Rename);
  ASSERT_NE(rename, done.end());
  EXPECT_NE(std::find(lastWrite, rename, FileOperation::Sync), rename)
      << "no sync between the last write and the rename";
}

}  // namespace
