/*
 * Takes a lock by trying TryLockFile repeatedly until it succeeds, fails for a reason other than a
 * sharing violation, or runs out of time.
 */
#include "platform/file_lock.h"

#include <algorithm>
#include <thread>

namespace kelmshore::detail {

FileLock::~FileLock() {
  if (m_handle != kNoHandle) CloseNativeFile(m_handle);
}

int FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
  if (IsHeld()) return 0;
  // The OS has no timed wait for it, so poll, briefly at first.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const int rc = TryLockFile(path.c_str(), m_handle);
    if (rc == 0 || !IsSharingViolation(rc)) return rc;
    const auto now = std::chrono::steady_clock::now();
    // Checked after an attempt, so a wait of zero still tries once.
    if (now >= deadline) return rc;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    // Pauses run 1, 2, 4, 8, then 16 ms.
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
}

}  // namespace kelmshore::detail
