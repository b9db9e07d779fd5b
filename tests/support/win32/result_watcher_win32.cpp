#include "support/result_watcher.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace kelmshore::test {
namespace {

// Set by every thread of this program once it runs its own code: the loader
// calls the program's TLS callbacks for a thread only after Wine's own set-up
// of the thread is over.
HANDLE ThreadStarted() {
  static const HANDLE started = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return started;
}

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) ::SetEvent(ThreadStarted());
}

[[gnu::section(".CRT$XLF"), gnu::used]] const PIMAGE_TLS_CALLBACK kOnThreadEvent = OnThreadEvent;

// Long enough for a loaded machine; should no watcher come (another build
// of GoogleTest), the cases run as they would have.
constexpr DWORD kStartTimeoutMs = 30000;

}  // namespace

void StartMainThreadResultWatcher() {
  const HANDLE started = ThreadStarted();
  if (started == nullptr) return;
  ::ResetEvent(started);
  {
    // The first trace a thread pushes makes GoogleTest start its watcher.
    const testing::ScopedTrace first(__FILE__, __LINE__, "");
  }
  ::WaitForSingleObject(started, kStartTimeoutMs);
}

}  // namespace kelmshore::test
