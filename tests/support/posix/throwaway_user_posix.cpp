/*
 * Adds a user, with a team group if asked, and runs steps as that user in forked children. The
 * constructor creates the group before the user who joins it, then looks up the ids that
 * MakeFolder and Run need. Each creation is recorded as it succeeds, so the destructor removes
 * just what was made. The user tools run as child processes and are retried while they fail.
 */
#include "support/throwaway_user.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelmshore::test {
namespace {

// Runs an administration command quietly; its exit code, or -1.
int RunCommand(std::vector<std::string> words) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    std::vector<char*> argv;
    // The pointers lead into this function's own copies of the words, which stay in place until
    // execvp.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Other test programs change the user files at the same time: the tools
// refuse while another holds their lock, so try again for a while.
bool Administer(const std::vector<std::string>& words) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (RunCommand(words) == 0) return true;
    // The pause grows from 20 ms to 265 ms, so a command that keeps failing is given up after
    // about 7 seconds of waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + attempt * 5));
  }
  return false;
}

std::string FreshName() {
  std::random_device entropy;
  // At most 13 characters, or 14 with the team's "t": process id 123456 and a draw of 42 give
  // "ks23456x42".
  return "ks" + std::to_string(::getpid() % 100000) + "x" + std::to_string(entropy() % 100000);
}

}  // namespace

ThrowawayUser::ThrowawayUser(bool withTeamGroup) : m_name(FreshName()) {
  if (::geteuid() != 0) {
    m_missing = "needs root, to add a user";
    return;
  }
  if (withTeamGroup) {
    m_team = m_name + "t";
    if (!Administer({"groupadd", m_team})) {
      m_missing = "groupadd " + m_team + " failed";
      // Emptied so that the destructor does not delete a group that was not made.
      m_team.clear();
      return;
    }
  }
  std::vector<std::string> add = {"useradd", "-M", "-U", "-s", "/usr/sbin/nologin"};
  if (withTeamGroup) add.insert(add.end(), {"-G", m_team});
  add.push_back(m_name);
  if (!Administer(add)) {
    m_missing = "useradd " + m_name + " failed";
    return;
  }
  // Set before the lookups, so that the user is removed even when one of them fails.
  m_added = true;
  const passwd* user = ::getpwnam(m_name.c_str());
  const group* team = withTeamGroup ? ::getgrnam(m_team.c_str()) : nullptr;
  if (user == nullptr || (withTeamGroup && team == nullptr)) {
    m_missing = "the user added cannot be looked up";
    return;
  }
  m_uid = user->pw_uid;
  m_gid = user->pw_gid;
  if (team != nullptr) m_teamGid = team->gr_gid;
}

ThrowawayUser::~ThrowawayUser() {
  if (m_added) Administer({"userdel", m_name});
  if (!m_team.empty()) Administer({"groupdel", m_team});
}

std::string ThrowawayUser::MakeFolder(const std::string& parent, const std::string& name) const {
  std::string folder = parent + "/" + name;
  // The parent is opened to 0755 so that the other user can pass through it to the folder.
  if (::chmod(parent.c_str(), 0755) != 0 || ::mkdir(folder.c_str(), 0755) != 0 ||
      ::chown(folder.c_str(), m_uid, m_gid) != 0) {
    return std::string();
  }
  return folder;
}

int ThrowawayUser::Run(const std::function<int()>& step) const {
  if (!Usable()) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<gid_t> groups = {m_gid};
    if (m_teamGid != 0) groups.push_back(m_teamGid);
    // Replaces root's supplementary groups first, while the process still may, and gives up the
    // user id last. Setting the saved ids as well leaves no way back to root.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(m_gid, m_gid, m_gid) != 0 ||
        ::setresuid(m_uid, m_uid, m_uid) != 0) {
      ::_exit(255);
    }
    ::_exit(step());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // 255 is kept for a failed change of user, and an exit code holds 8 bits, so a step can report 0
  // to 254.
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

bool BecomeUser(const std::string& name) {
  const passwd* user = ::getpwnam(name.c_str());
  if (user == nullptr) return false;
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

}  // namespace kelmshore::test
