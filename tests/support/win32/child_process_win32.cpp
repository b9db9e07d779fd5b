#include "support/child_process.h"

#include "platform/win32/unique_handle.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kelmshore::test {
namespace {

// Closed without the file layer's fault seam: a process, thread or job
// handle is no file operation for the fault and kill harness to count.
using OwnedHandle = kelmshore::detail::win32::UniqueHandle;

// The exit code a killed child ends with: what a shell reports for SIGKILL.
constexpr UINT kKilledExitCode = 137;

// One argument quoted as the C runtime's command-line parser reads it back;
// a space before each but the first, which is the program (argv[0]).
void AppendQuoted(std::string& line, const std::string& argument) {
  if (!line.empty()) line += ' ';
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

HANDLE HandleOf(long long id) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(id)); }
long long IdOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A job whose last handle, closed when the test program ends however it
// ends, kills the processes in it: no child outlives a killed test.
HANDLE CreateKillOnCloseJob() {
  const HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_started(other.m_started),
      m_waited(other.m_waited),
      m_killed(other.m_killed),
      m_exitCode(other.m_exitCode),
      m_id(other.m_id),
      m_job(other.m_job) {
  other.m_started = false;
}

ChildProcess::~ChildProcess() {
  if (!m_started) return;
  if (!m_waited) {
    Kill();
    Wait();
  }
  ::CloseHandle(HandleOf(m_id));
  ::CloseHandle(HandleOf(m_job));
}

int ChildProcess::Wait() {
  if (!m_started) return -1;
  if (m_waited) return m_exitCode;
  m_waited = true;
  DWORD code = 0;
  if (::WaitForSingleObject(HandleOf(m_id), INFINITE) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(HandleOf(m_id), &code)) {
    return m_exitCode = -1;
  }
  m_killed = code == kKilledExitCode;
  return m_exitCode = m_killed ? -1 : static_cast<int>(code);
}

void ChildProcess::Kill() {
  if (m_started && !m_waited) ::TerminateProcess(HandleOf(m_id), kKilledExitCode);
}

ChildProcess StartChild(const char* entry, const ChildArguments& arguments) {
  ChildProcess child;
  if (detail::FindChildEntry(entry) == nullptr) return child;
  char program[MAX_PATH];
  const DWORD length = ::GetModuleFileNameA(nullptr, program, sizeof program);
  if (length == 0 || length >= sizeof program) return child;
  std::string line;
  AppendQuoted(line, program);
  line += " --kelmshore-child ";
  line += entry;
  for (const std::string& argument : arguments) AppendQuoted(line, argument);

  OwnedHandle job(CreateKillOnCloseJob());
  if (job.Get() == nullptr) return child;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that it cannot escape it. Under
  // load Wine's CreateProcess now and then fails (ERROR_INTERNAL_ERROR):
  // tried three times.
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                         &process)) {
      break;
    }
    std::fprintf(stderr, "child %s: CreateProcess failed with error %lu\n", entry, ::GetLastError());
    if (attempt == 3) return child;
    ::Sleep(100);
  }
  OwnedHandle thread(process.hThread);
  OwnedHandle running(process.hProcess);
  if (!::AssignProcessToJobObject(job.Get(), running.Get()) || ::ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) {
    std::fprintf(stderr, "child %s: not started in its job, error %lu\n", entry, ::GetLastError());
    ::TerminateProcess(running.Get(), kKilledExitCode);
    return child;
  }
  child.m_started = true;
  child.m_id = IdOf(running.Release());
  child.m_job = IdOf(job.Release());
  return child;
}

void KillThisProcess() {
  ::TerminateProcess(::GetCurrentProcess(), kKilledExitCode);
  ::ExitProcess(kKilledExitCode);
}

}  // namespace kelmshore::test
