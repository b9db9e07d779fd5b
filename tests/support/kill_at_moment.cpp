#include "support/kill_at_moment.h"

#include "support/file_faults.h"
#include "textlog/child_process.h"

#include <csignal>
#include <sys/wait.h>

namespace kelmshore::test {
namespace {

class KillAtOperation : public kelmshore::detail::FaultInjector {
 public:
  explicit KillAtOperation(int moment) : m_moment(moment) {}
  int BeforeFileOperation(FileOperation) override {
    if (++m_done == m_moment) ::kill(::getpid(), SIGKILL);
    return 0;
  }

 private:
  int m_moment;
  int m_done = 0;
};

}  // namespace

int CountFileOperations(const std::function<void()>& work) {
  FaultPlan counter;
  const kelmshore::detail::ScopedFaultInjection injection(counter);
  work();
  return static_cast<int>(counter.Operations().size());
}

ChildEnd RunKilledAtMoment(int moment, const std::function<void()>& work) {
  const pid_t child = StartChild([&] {
    KillAtOperation killer(moment);
    const kelmshore::detail::ScopedFaultInjection injection(killer);
    try {
      work();
    } catch (...) {
      return 1;
    }
    return 0;
  });
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return ChildEnd::Failed;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return ChildEnd::Killed;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

}  // namespace kelmshore::test
