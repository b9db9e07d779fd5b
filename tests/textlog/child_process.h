// Runs code in a forked child process and gives back its exit code, for the
// cases that need a second program or a process-wide limit.
#pragma once

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmshore::test {

// The child's exit code, or -1 when it did not exit normally.
inline int RunInChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(body());
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace kelmshore::test
