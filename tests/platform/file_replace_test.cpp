/*
 * Saves files through the three steps of AtomicReplacement, Create, Write and Commit in that
 * order, and checks what is on disk afterwards. Replace runs the steps and hands back the first
 * nonzero code, so a test compares its result with 0 or with an OS error constant. Success is
 * judged by reading the target back, failure by finding the old content still there. Counting the
 * folder's entries shows whether a temporary file was left behind. The part outside Windows also
 * checks links, owners, modes and special files; some of it gives files to another user and so
 * relies on root's rights.
 */
#include "platform/fault_injection.h"
#include "platform/file_replace.h"
#include "platform/os_errors.h"

#include "support/file_modes.h"
#include "support/special_files.h"
#include "support/test_support.h"
#include "support/throwaway_user.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

using kelmshore::detail::AtomicReplacement;
using kelmshore::detail::Durability;
using kelmshore::test::PathExists;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::ThrowawayUser;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

// Stops at the first failing step, and the replacement is then destroyed without Commit, as in the
// abandoned case below. The default is the weaker durability, so a test that passes none says
// nothing about PowerLoss.
int Replace(const std::string& target, const std::string& content, Durability durability = Durability::ProcessCrash) {
  AtomicReplacement replacement(target, durability);
  if (const int rc = replacement.Create(); rc != 0) return rc;
  if (const int rc = replacement.Write(content.data(), content.size()); rc != 0) return rc;
  return replacement.Commit();
}

// Counts one level only: a subfolder is one entry, whatever it holds. A folder that cannot be
// opened throws, which fails the calling test instead of returning 0.
std::size_t EntriesIn(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// PowerLoss replacements hold the folder open and name files within it;
// ProcessCrash ones take whole paths: both must behave alike.
constexpr Durability kDurabilities[] = {Durability::ProcessCrash, Durability::PowerLoss};

// The first save creates the target, and the later ones replace it. A replacement is a new file
// moved over the old name, so mode bits and links survive only if they are carried over on
// purpose.
TEST(AtomicReplacementTest, ReplacesKeepingPermissionsAndLinks) {
  KELMSHORE_POSIX_ONLY("mode bits and symbolic links are POSIX's");
  namespace fs = std::filesystem;
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    TempDir dir;
    const std::string target = dir.File("list.txt");
    ASSERT_EQ(Replace(target, "one", durability), 0);
    EXPECT_EQ(ReadFileBytes(target), "one");
    // This is 0640, which is neither 0600 nor 0644, the modes a new file commonly gets. A
    // temporary file renamed into place with its own mode would therefore show.
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, mode);
    ASSERT_EQ(Replace(target, "two", durability), 0);
    EXPECT_EQ(fs::status(target).permissions(), mode);

    const std::string link = dir.File("link.txt");
    // The link's text is relative, so it has to be resolved from the folder of the link, not from
    // the working directory of the process.
    fs::create_symlink("list.txt", link);
    ASSERT_EQ(Replace(link, "three", durability), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "three");
    // The two are list.txt and link.txt.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);  // no temporary file left behind

    // A link into another folder: the file is replaced there.
    const std::string inner = dir.File("inner");
    ASSERT_TRUE(fs::create_directory(inner));
    WriteFileBytes(inner + "/real.txt", "old");
    const std::string outer = dir.File("outer.txt");
    // Here the link and its file lie in different folders, so the new content has to take the
    // place of inner/real.txt while outer.txt stays a link.
    fs::create_symlink("inner/real.txt", outer);
    ASSERT_EQ(Replace(outer, "four", durability), 0);
    EXPECT_TRUE(fs::is_symlink(outer));
    EXPECT_EQ(ReadFileBytes(inner + "/real.txt"), "four");
    EXPECT_EQ(EntriesIn(inner), 1u);
  }
}

// Destroying a replacement before Commit must undo it: the target keeps its bytes and the folder
// its single entry. The last two checks cover targets that cannot be replaced at all.
TEST(AtomicReplacementTest, AbandonedReplacementLeavesTargetAsItWas) {
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    TempDir dir;
    const std::string target = dir.File("log.xml");
    WriteFileBytes(target, "old");
    {
      // The block ends the object's life before the checks, since its destructor is what cleans
      // up.
      AtomicReplacement replacement(target, durability);
      ASSERT_EQ(replacement.Create(), 0);
      ASSERT_EQ(replacement.Write("new", 3), 0);
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    // A parent folder that does not exist and a target that is itself a folder have separate error
    // codes, and callers can tell them apart under both durabilities.
    EXPECT_EQ(Replace(dir.File("missing/x.xml"), "x", durability), kelmshore::detail::kErrorPathNotFound);
    EXPECT_EQ(Replace(dir.path(), "x", durability), kelmshore::detail::kErrorIsFolder);
  }
}

// On POSIX a rename needs write permission on the folder, not on the file it replaces. A read-only
// target is therefore kept only if its own permission is checked first.
TEST(AtomicReplacementTest, ReadOnlyTargetFails) {
  TempDir dir;
  const kelmshore::test::UnprivilegedPlace place(dir.path());
  KELMSHORE_REQUIRE(place);
  const std::string target = place.Folder() + kelmshore::test::kSeparator + "locked.txt";
  WriteFileBytes(target, "keep");
  kelmshore::test::MakeReadOnly(target);
  // The save goes through the unprivileged place because root is not held back by mode bits. The
  // lambda turns the one expected error code into 0, and anything else into 1.
  EXPECT_EQ(place.Run([&] { return Replace(target, "lost") == kelmshore::detail::kErrorAccessDenied ? 0 : 1; }), 0);
  EXPECT_EQ(ReadFileBytes(target), "keep");
}

// 255 bytes is the longest name common file systems take. A temporary name made by adding
// characters to the target's name would be too long there, though the target itself is valid.
TEST(AtomicReplacementTest, AnyNameTheFileSystemTakesCanBeSaved) {
  for (const std::size_t length : {240u, 255u}) {
    TempDir dir;
    // The suffix takes four bytes, so 255 gives 251 letters and ".xml".
    const std::string target = dir.File(std::string(length - 4, 'n') + ".xml");
    ASSERT_EQ(Replace(target, "first"), 0) << length << " bytes";
    ASSERT_EQ(Replace(target, "second", Durability::PowerLoss), 0) << length << " bytes";
    EXPECT_EQ(ReadFileBytes(target), "second");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
  }
}

#if !defined(_WIN32)

// The kind of file at path, not following a link there.
mode_t KindAt(const std::string& path) {
  struct stat status {};
  // Returns 0 when nothing is there. No file type has that value, so a vanished path fails a
  // comparison with S_IFLNK or S_IFREG.
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Another user's link in a sticky folder open to all is never followed,
// whether it names a file of ours or one that does not exist yet; the
// caller's own links, and the folder owner's, are.
TEST(AtomicReplacementTest, PlantedLinksAreRefused) {
  ThrowawayUser attacker;
  KELMSHORE_REQUIRE(attacker);
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string shared = dir.File("shared");
  const std::string theirs = dir.File("theirs");
  for (const std::string& folder : {shared, theirs}) {
    ASSERT_EQ(::mkdir(folder.c_str(), 01777), 0);
    // mkdir's mode is reduced by the umask, so chmod sets the full 01777 afterwards.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  }
  // In this folder the other user's link is also the folder owner's link, which is the case that
  // must be followed.
  ASSERT_EQ(::chown(theirs.c_str(), attacker.Uid(), attacker.Gid()), 0);
  const std::string precious = dir.File("precious.xml");
  WriteFileBytes(precious, "precious");
  const std::string planted = shared + "/log.xml";
  const std::string dangling = shared + "/new.xml";
  const std::string aimedAt = dir.File("created.xml");
  const std::string inTheirs = theirs + "/log.xml";
  // The links are made inside Run so that they belong to the other user; made directly, they would
  // be the caller's own and be followed.
  ASSERT_EQ(attacker.Run([&] {
    return ::symlink(precious.c_str(), planted.c_str()) == 0 && ::symlink(aimedAt.c_str(), dangling.c_str()) == 0 &&
                   ::symlink(precious.c_str(), inTheirs.c_str()) == 0
               ? 0
               : 1;
  }),
            0);
  for (const Durability durability : kDurabilities) {
    SCOPED_TRACE(durability == Durability::PowerLoss ? "PowerLoss" : "ProcessCrash");
    EXPECT_EQ(Replace(planted, "redirected", durability), kelmshore::detail::kErrorAccessDenied);
    EXPECT_EQ(Replace(dangling, "redirected", durability), kelmshore::detail::kErrorAccessDenied);
    EXPECT_EQ(ReadFileBytes(precious), "precious");
    // Following the dangling link would have created this file, so its absence matters as much as
    // the error code.
    EXPECT_FALSE(PathExists(aimedAt));
    EXPECT_EQ(KindAt(planted), S_IFLNK);
    EXPECT_EQ(KindAt(dangling), S_IFLNK);
  }
  // The folder's owner's link is followed, as the kernel follows it.
  ASSERT_EQ(Replace(inTheirs, "through theirs"), 0);
  EXPECT_EQ(ReadFileBytes(precious), "through theirs");
  // And so is the caller's own, in the same shared folder.
  const std::string own = shared + "/own.xml";
  ASSERT_EQ(::symlink(precious.c_str(), own.c_str()), 0);
  ASSERT_EQ(Replace(own, "own"), 0);
  EXPECT_EQ(ReadFileBytes(precious), "own");
  EXPECT_EQ(KindAt(own), S_IFLNK);
  // The three are log.xml, new.xml and own.xml.
  EXPECT_EQ(EntriesIn(shared), 3u);
}

// A file put in the target's place between the check and the rename (a
// link among them) is not renamed over: the save fails and leaves it.
TEST(AtomicReplacementTest, TargetSwappedBeforeTheRenameIsLeftAlone) {
  // Also stands in for a file system without unnamed files, when asked.
  class SwapBeforeRename : public kelmshore::detail::FaultInjector {
   public:
    SwapBeforeRename(bool unnamed, std::function<void()> swap) : m_unnamed(unnamed), m_swap(std::move(swap)) {}
    // Runs the swap at the last moment before the rename, after the target has been examined. It
    // reports no fault itself, so the save has to notice the changed target on its own.
    int BeforeFileOperation(kelmshore::detail::FileOperation operation) override {
      if (operation == kelmshore::detail::FileOperation::Rename) m_swap();
      return 0;
    }
    bool OffersUnnamedFiles() override { return m_unnamed; }

   private:
    bool m_unnamed;
    std::function<void()> m_swap;
  };
  // Both ways of holding the new content, unnamed and named, are crossed with both kinds of swap,
  // which makes four runs.
  for (const bool unnamed : {true, false}) {
    for (const bool toLink : {false, true}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") +
                   (toLink ? ", swapped for a link" : ", swapped for a file"));
      TempDir dir;
      const std::string target = dir.File("log.xml");
      const std::string elsewhere = dir.File("elsewhere.xml");
      WriteFileBytes(target, "checked");
      WriteFileBytes(elsewhere, "elsewhere");
      SwapBeforeRename swap(unnamed, [&] {
        // The old entry must go first, because create_symlink throws when the name is taken.
        std::filesystem::remove(target);
        if (toLink) {
          std::filesystem::create_symlink(elsewhere, target);
        } else {
          WriteFileBytes(target, "swapped in");
        }
      });
      {
        // Declared after swap and in an inner block, so the injection ends before swap does and
        // before the checks below touch the files.
        const kelmshore::detail::ScopedFaultInjection injection(swap);
        EXPECT_NE(Replace(target, "new"), 0);
      }
      EXPECT_EQ(KindAt(target), toLink ? S_IFLNK : S_IFREG);
      // Reading follows the link, so the linked case yields the other file's bytes.
      EXPECT_EQ(ReadFileBytes(target), toLink ? "elsewhere" : "swapped in");
      EXPECT_EQ(ReadFileBytes(elsewhere), "elsewhere");
      // Only the target and elsewhere.xml remain: the failed save has removed any named temporary
      // file.
      EXPECT_EQ(EntriesIn(dir.path()), 2u);
    }
  }
}

// Devices, pipes, sockets and folders, named or reached through a link,
// fail at once and stay what they were.
TEST(AtomicReplacementTest, OnlyRegularFilesAreReplaced) {
  // make returns false where this kind cannot be created, and type is what KindAt must still
  // report after each refused save.
  struct Kind {
    const char* name;
    std::function<bool(const std::string&)> make;
    mode_t type;
  };
  const Kind kinds[] = {
      {"pipe", kelmshore::test::MakeFifo, S_IFIFO},
      {"character device", kelmshore::test::MakeCharacterDevice, S_IFCHR},
      {"socket", kelmshore::test::MakeSocket, S_IFSOCK},
      {"folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; }, S_IFDIR},
  };
  std::string missing;
  for (const Kind& kind : kinds) {
    TempDir dir;
    const std::string node = dir.File("node");
    // Creating a device usually needs privileges. A kind that cannot be made is noted and printed
    // at the end, so the others are still tried and the gap is visible.
    if (!kind.make(node)) {
      missing += std::string(kind.name) + " cannot be made here; ";
      continue;
    }
    const std::string link = dir.File("link.xml");
    ASSERT_EQ(::symlink("node", link.c_str()), 0);
    for (const std::string& path : {node, link}) {
      for (const Durability durability : kDurabilities) {
        SCOPED_TRACE(std::string(kind.name) + (path == link ? " through a link" : ""));
        EXPECT_NE(Replace(path, "log", durability), 0);
        EXPECT_EQ(KindAt(node), kind.type);
        EXPECT_EQ(KindAt(link), S_IFLNK);
        EXPECT_EQ(EntriesIn(dir.path()), 2u);
      }
    }
  }
  if (!missing.empty()) std::printf("not tried: %s\n", missing.c_str());
}

// A missing attribute reads as "(none)", and so does one over 256 bytes, because getxattr fails
// when the buffer is too small. The length is passed on explicitly since an access list is binary
// and may hold zero bytes.
std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

// Follows links, unlike KindAt.
struct stat StatusOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

// A team's shared file keeps its group, mode, extended attributes and
// access list when a member saves it; a group the saver is not in cannot be
// kept, so that save fails and leaves the file. Root keeps the owner too.
TEST(AtomicReplacementTest, SavesKeepTheGroupModeAndAttributes) {
  ThrowawayUser member(true);
  KELMSHORE_REQUIRE(member);
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string team = dir.File("team");
  ASSERT_EQ(::mkdir(team.c_str(), 0775), 0);
  // The group's write bit on this folder lets the member create and rename files in it, although
  // root owns it.
  ASSERT_EQ(::chown(team.c_str(), 0, member.TeamGid()), 0);
  ASSERT_EQ(::chmod(team.c_str(), 0775), 0);
  const std::string shared = team + "/log.xml";
  WriteFileBytes(shared, "old");
  ASSERT_EQ(::chown(shared.c_str(), 0, member.TeamGid()), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
  // The outcome decides which later checks run, so a file system without user attributes still
  // gets the group and mode checks.
  const bool attributes = ::setxattr(shared.c_str(), "user.origin", "lab", 3, 0) == 0;
  const std::string grant = "setfacl -m u:65534:r " + shared + " 2>/dev/null";  // nobody may read it too
  // setfacl recomputes the mask as the union of the group's rw and the new entry's r. That is rw,
  // so the mode still reads 0664 and the check below holds with or without the list.
  const bool accessList = attributes && std::system(grant.c_str()) == 0;
  const std::string acl = Attribute(shared, "system.posix_acl_access");
  if (!accessList) std::printf("not tried: %s\n", attributes ? "setfacl" : "extended attributes on this file system");

  ASSERT_EQ(member.Run([&] { return Replace(shared, "new"); }), 0);
  EXPECT_EQ(ReadFileBytes(shared), "new");
  const struct stat kept = StatusOf(shared);
  EXPECT_EQ(kept.st_gid, member.TeamGid());
  EXPECT_EQ(kept.st_mode & 07777, 0664u);
  EXPECT_EQ(kept.st_uid, member.Uid());  // a user cannot give a file away
  if (attributes) {
    EXPECT_EQ(Attribute(shared, "user.origin"), "lab");
  }
  if (accessList) {
    EXPECT_EQ(Attribute(shared, "system.posix_acl_access"), acl);
  }

  // Root's save keeps the member as owner.
  ASSERT_EQ(Replace(shared, "by root"), 0);
  // The save before this one made the member the owner, so an owner of 0 here would mean that
  // root's new file went in without its owner being set.
  EXPECT_EQ(StatusOf(shared).st_uid, member.Uid());
  EXPECT_EQ(StatusOf(shared).st_gid, member.TeamGid());

  const std::string foreign = team + "/foreign.xml";
  WriteFileBytes(foreign, "theirs");
  // With 0666 the member may read and write the file, so the refusal comes from the group and not
  // from access rights.
  ASSERT_EQ(::chmod(foreign.c_str(), 0666), 0);  // root's group, which the member is not in
  // The result is turned round here: 1 is the refusal wanted, 0 a save that went through.
  EXPECT_EQ(member.Run([&] { return Replace(foreign, "mine") == 0 ? 0 : 1; }), 1);
  EXPECT_EQ(ReadFileBytes(foreign), "theirs");
  EXPECT_EQ(StatusOf(foreign).st_gid, 0u);
  EXPECT_EQ(EntriesIn(team), 2u);
}

// A file this process may write but not read is never replaced.
TEST(AtomicReplacementTest, UnreadableTargetIsNotReplaced) {
  ThrowawayUser user;
  KELMSHORE_REQUIRE(user);
  TempDir dir;
  const std::string folder = user.MakeFolder(dir.path(), "own");
  ASSERT_FALSE(folder.empty());
  const std::string target = folder + "/log.xml";
  WriteFileBytes(target, "three messages");
  ASSERT_EQ(::chown(target.c_str(), user.Uid(), user.Gid()), 0);
  // The owner may write but not read, so existing content could be lost without the saver ever
  // having seen it.
  ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
  EXPECT_EQ(user.Run([&] { return Replace(target, "one message") == kelmshore::detail::kErrorAccessDenied ? 0 : 1; }),
            0);
  EXPECT_EQ(ReadFileBytes(target), "three messages");
  EXPECT_EQ(EntriesIn(folder), 1u);
}

#endif

}  // namespace
