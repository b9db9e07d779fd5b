/*
 * Adds a system user named after the process id, removes it again, and lets a process turn into a
 * named user. An empty m_missing means the user exists, so the constructor sets it on each path
 * that fails, and the destructor goes by it.
 */
#include "support/foreign_user.h"

#include <chrono>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace kelmshore::test {
namespace {

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

}  // namespace

ThrowawayUser::ThrowawayUser() : m_name("kelms" + std::to_string(::getpid())) {
  if (::geteuid() != 0) {
    m_missing = "making a second user needs root";
    return;
  }
  // useradd fails while another one holds the password files: try again.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Run("useradd -M -U -d /nonexistent -s /usr/sbin/nologin " + m_name) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  m_missing = "useradd could not make the user " + m_name;
}

ThrowawayUser::~ThrowawayUser() {
  if (!Created()) return;
  for (int attempt = 0; attempt < 20 && Run("userdel " + m_name) != 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The result is ignored, since userdel may already have removed the group.
  Run("groupdel " + m_name);
}

bool BecomeUser(const std::string& name) {
  const passwd* user = ::getpwnam(name.c_str());
  if (user == nullptr) return false;
  const uid_t uid = user->pw_uid;
  const gid_t gid = user->pw_gid;
  // The user id goes last: without root the process could no longer change its groups.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 && ::setresuid(uid, uid, uid) == 0;
}

}  // namespace kelmshore::test
