/*
 * Numbers the file operations of a piece of work and ends a child process just before a chosen
 * one. CountFileOperations runs the work here and gives the total. RunKilledAtMoment then hands
 * the moment and an entry's name to the KilledAtMoment child, which installs the counting injector
 * and runs that entry under it. How the child ended comes back as a ChildEnd.
 */
#include "support/kill_at_moment.h"

#include "support/file_faults.h"

#include <kelmshore/platform/exceptions.h>

#include <cstdio>
#include <string>

namespace kelmshore::test {
namespace {

class KillAtOperation : public kelmshore::detail::FaultInjector {
 public:
  explicit KillAtOperation(int moment) : m_moment(moment) {}
  int BeforeFileOperation(FileOperation) override {
    // Counts before comparing, so moment 1 dies ahead of the first operation. A moment past the
    // last operation never matches, and the entry runs to its end.
    if (++m_done == m_moment) KillThisProcess();
    return 0;
  }

 private:
  int m_moment;
  int m_done = 0;
};

// Arguments: the moment, the entry to run, then the entry's arguments.
KELMSHORE_CHILD_ENTRY(KilledAtMoment) {
  if (arguments.size() < 2) return 3;
  const ChildEntry entry = detail::FindChildEntry(arguments[1]);
  if (entry == nullptr) return 4;
  KillAtOperation killer(std::stoi(arguments[0]));
  const kelmshore::detail::ScopedFaultInjection injection(killer);
  try {
    return entry(ChildArguments(arguments.begin() + 2, arguments.end()));
  } catch (CException* e) {
    char message[512];
    e->GetErrorMessage(message, sizeof message);
    std::fprintf(stderr, "killed at moment %s: %s\n", arguments[0].c_str(), message);
    e->Delete();
    return 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace

int CountFileOperations(const std::function<void()>& work) {
  FaultPlan counter;
  // Declared after the counter, so the injection ends before the counter it refers to is
  // destroyed.
  const kelmshore::detail::ScopedFaultInjection injection(counter);
  work();
  return static_cast<int>(counter.Operations().size());
}

ChildEnd RunKilledAtMoment(int moment, const char* entry, const ChildArguments& arguments) {
  ChildArguments all = {std::to_string(moment), entry};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ChildProcess child = StartChild("KilledAtMoment", all);
  if (!child.Started()) {
    std::fprintf(stderr, "the child to kill at moment %d did not start\n", moment);
    return ChildEnd::Failed;
  }
  const int code = child.Wait();
  // Asked after Wait, which is what learns how the child ended; a killed child has no exit code of
  // its own.
  if (child.WasKilled()) return ChildEnd::Killed;
  if (code != 0) std::fprintf(stderr, "the child to kill at moment %d ended with %d\n", moment, code);
  return code == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

}  // namespace kelmshore::test
