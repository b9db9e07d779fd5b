/*
 * Runs a check without root's privileges, forking only when the process has them; the registry
 * functions do nothing here.
 */
#include "support/test_registry.h"

#include <sys/wait.h>
#include <unistd.h>

namespace kelmshore::test {

void ApplyStoreToRegistry(const std::string&, std::set<std::string>&) {}

void RemoveTestKeys(std::set<std::string>&) {}

int RunUnprivileged(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr unsigned kNobody = 65534;
    // Group before user, as the group cannot be changed once root is gone. Exit code 255 reports
    // the failure.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(255);
    ::_exit(check());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace kelmshore::test
