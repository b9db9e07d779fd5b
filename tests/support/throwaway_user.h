// Users and small file systems of a test's own, for the faults that only a
// second user or a full file system shows. Both need root (useradd, mount)
// and exist only where the platform has them: Usable() is false otherwise,
// and Missing() says why, for the skip.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace kelmshore::test {

// A user added for the test, with a group of its own and, when asked, one
// more group it is a member of; removed, with its groups, at the end.
class ThrowawayUser {
 public:
  explicit ThrowawayUser(bool withTeamGroup = false);
  ~ThrowawayUser();
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  bool Usable() const { return m_missing.empty(); }
  const std::string& Missing() const { return m_missing; }
  unsigned Uid() const { return m_uid; }
  unsigned Gid() const { return m_gid; }
  unsigned TeamGid() const { return m_teamGid; }  // the extra group, when asked for

  // A folder of this user's own, name in parent (which is opened to all
  // for the user to reach it); empty when it cannot be made.
  std::string MakeFolder(const std::string& parent, const std::string& name) const;

  // Runs step in a child process that is this user, with its groups: the
  // step's result (0 to 254), or -1 when the child could not become the user.
  int Run(const std::function<int()>& step) const;

 private:
  std::string m_name;
  std::string m_team;
  unsigned m_uid = 0;
  unsigned m_gid = 0;
  unsigned m_teamGid = 0;
  std::string m_missing;
  bool m_added = false;
};

// A tmpfs of the given size and number of inodes mounted on folder (which
// must exist) for a scope.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, std::size_t bytes, unsigned inodes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Usable() const { return m_missing.empty(); }
  const std::string& Missing() const { return m_missing; }

 private:
  std::string m_folder;
  std::string m_missing;
};

}  // namespace kelmshore::test

// Skips the current test unless the helper could be made, saying why.
#define KELMSHORE_REQUIRE(helper) \
  if (!(helper).Usable()) GTEST_SKIP() << (helper).Missing()
