// Child programs for the cases that need a second program: the test
// program itself, entering a named entry with text arguments. Entries take
// nothing from the parent but their arguments and the environment, so the
// same case runs where the child is a fork (POSIX) and where it is a new
// process started from the executable (Windows).
#pragma once

#include <string>
#include <vector>

namespace kelmshore::test {

using ChildArguments = std::vector<std::string>;
using ChildEntry = int (*)(const ChildArguments& arguments);

// Registers an entry under its name, at static initialisation.
struct ChildEntryRegistration {
  ChildEntryRegistration(const char* name, ChildEntry entry);
};

// int name(const ChildArguments& arguments): the child's exit code (0 to 255).
#define KELMSHORE_CHILD_ENTRY(name)                                                        \
  static int name([[maybe_unused]] const ::kelmshore::test::ChildArguments& arguments);    \
  static const ::kelmshore::test::ChildEntryRegistration name##_registration(#name, name); \
  static int name([[maybe_unused]] const ::kelmshore::test::ChildArguments& arguments)

// A running child program; killed and waited for if still running at the end.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool Started() const { return m_started; }
  // The exit code; -1 when it did not start or did not exit by itself
  // (killed, or died of a signal).
  int Wait();
  // True when the last Wait saw the child killed.
  bool WasKilled() const { return m_killed; }
  void Kill();

 private:
  friend ChildProcess StartChild(const char* entry, const ChildArguments& arguments);
  bool m_started = false;
  bool m_waited = false;
  bool m_killed = false;
  int m_exitCode = -1;
  long long m_id = 0;   // the process id (POSIX) or handle (Windows)
  long long m_job = 0;  // Windows: the job that ends the child when this program ends
};

ChildProcess StartChild(const char* entry, const ChildArguments& arguments = {});
inline int RunInChild(const char* entry, const ChildArguments& arguments = {}) {
  return StartChild(entry, arguments).Wait();
}

// Ends the calling process at once, as a kill from outside would: no
// destructor, no buffered output written. Its parent's Wait sees it killed.
[[noreturn]] void KillThisProcess();

// For the test programs' main: runs the entry a child program was started
// for and gives its exit code, or -1 when the arguments start no child.
int RunChildEntryIfAsked(int argc, char** argv);

namespace detail {
ChildEntry FindChildEntry(const std::string& name);
}  // namespace detail

}  // namespace kelmshore::test
