#include "support/child_process.h"

#include <windows.h>

#include <string>

namespace kelmshore::test {
namespace {

// The exit code a killed child ends with: what a shell reports for SIGKILL.
constexpr UINT kKilledExitCode = 137;

// One argument quoted as the C runtime's command-line parser reads it back.
void AppendQuoted(std::string& line, const std::string& argument) {
  line += " \"";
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

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_started(other.m_started), m_waited(other.m_waited), m_killed(other.m_killed),
      m_exitCode(other.m_exitCode), m_id(other.m_id) {
  other.m_started = false;
}

ChildProcess::~ChildProcess() {
  if (!m_started) return;
  if (!m_waited) {
    Kill();
    Wait();
  }
  ::CloseHandle(HandleOf(m_id));
}

int ChildProcess::Wait() {
  if (!m_started) return -1;
  if (m_waited) return m_exitCode;
  m_waited = true;
  DWORD code = 0;
  if (::WaitForSingleObject(HandleOf(m_id), INFINITE) != WAIT_OBJECT_0 || !::GetExitCodeProcess(HandleOf(m_id), &code)) {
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
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return child;
  }
  ::CloseHandle(process.hThread);
  child.m_started = true;
  child.m_id = reinterpret_cast<std::intptr_t>(process.hProcess);
  return child;
}

void KillThisProcess() {
  ::TerminateProcess(::GetCurrentProcess(), kKilledExitCode);
  ::ExitProcess(kKilledExitCode);
}

}  // namespace kelmshore::test
