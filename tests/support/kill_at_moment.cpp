#include "support/kill_at_moment.h"

#include "support/file_faults.h"

#include <string>

namespace kelmshore::test {
namespace {

class KillAtOperation : public kelmshore::detail::FaultInjector {
 public:
  explicit KillAtOperation(int moment) : m_moment(moment) {}
  int BeforeFileOperation(FileOperation) override {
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
  } catch (...) {
    return 1;
  }
}

}  // namespace

int CountFileOperations(const std::function<void()>& work) {
  FaultPlan counter;
  const kelmshore::detail::ScopedFaultInjection injection(counter);
  work();
  return static_cast<int>(counter.Operations().size());
}

ChildEnd RunKilledAtMoment(int moment, const char* entry, const ChildArguments& arguments) {
  ChildArguments all = {std::to_string(moment), entry};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ChildProcess child = StartChild("KilledAtMoment", all);
  if (!child.Started()) return ChildEnd::Failed;
  const int code = child.Wait();
  if (child.WasKilled()) return ChildEnd::Killed;
  return code == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

}  // namespace kelmshore::test
