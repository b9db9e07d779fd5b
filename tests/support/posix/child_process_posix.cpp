/*
 * Runs child entries in forked copies of the test process, which start with the parent's memory.
 * Wait reaps the child once and keeps its exit code for later calls. A child that nobody waited
 * for is killed and reaped by the destructor.
 */
#include "support/child_process.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmshore::test {

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_started(other.m_started),
      m_waited(other.m_waited),
      m_killed(other.m_killed),
      m_exitCode(other.m_exitCode),
      m_id(other.m_id),
      m_job(other.m_job) {
  // The child now belongs to the new object; the old one must not kill or reap it.
  other.m_started = false;
}

ChildProcess::~ChildProcess() {
  if (m_started && !m_waited) {
    Kill();
    Wait();
  }
}

int ChildProcess::Wait() {
  if (!m_started) return -1;
  if (m_waited) return m_exitCode;
  int status = 0;
  m_waited = true;
  if (::waitpid(static_cast<pid_t>(m_id), &status, 0) != static_cast<pid_t>(m_id)) return m_exitCode = -1;
  // Death by another signal gives -1 too, but does not count as killed.
  m_killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Kill() {
  if (m_started && !m_waited) ::kill(static_cast<pid_t>(m_id), SIGKILL);
}

ChildProcess StartChild(const char* entry, const ChildArguments& arguments) {
  ChildProcess child;
  const ChildEntry run = detail::FindChildEntry(entry);
  if (run == nullptr) return child;
  const pid_t id = ::fork();
  if (id == 0) ::_exit(run(arguments));
  child.m_started = id > 0;
  child.m_id = id;
  return child;
}

void KillThisProcess() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);
}

}  // namespace kelmshore::test
