// A user of a test's own, for the faults that only a second user of the
// machine shows. Needs root (useradd) and exists only where the platform
// has such users: Usable() is false otherwise, and Missing() says why.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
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
  const std::string& Name() const { return m_name; }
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

// A folder in parent where steps run as a user whom file modes bind: this
// process when it is not root, else a throwaway user who owns the folder.
// For the cases that root's rights would hide (a read-only file written).
class UnprivilegedPlace {
 public:
  explicit UnprivilegedPlace(const std::string& parent);
  UnprivilegedPlace(const UnprivilegedPlace&) = delete;
  UnprivilegedPlace& operator=(const UnprivilegedPlace&) = delete;

  bool Usable() const { return m_missing.empty(); }
  const std::string& Missing() const { return m_missing; }
  const std::string& Folder() const { return m_folder; }
  // The step's result (0 to 254), or -1 when it could not run as the user.
  int Run(const std::function<int()>& step) const;

 private:
  std::optional<ThrowawayUser> m_user;
  std::string m_folder;
  std::string m_missing;
};

// In a child program started for the purpose: becomes the named user for
// good, with its own group and no other. False when it cannot.
bool BecomeUser(const std::string& name);

}  // namespace kelmshore::test
