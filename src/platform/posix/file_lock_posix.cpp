#include "platform/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kelmshore::detail {

// Closing the descriptor releases the lock.
FileLock::~FileLock() {
  if (m_handle != kNoHandle) CloseNativeFile(m_handle);
}

int FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait) {
  if (IsHeld()) return 0;
  int fd = -1;
  do {
    // Read access is enough for flock, and lets a lock file we may not write
    // still serve.
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  UniqueNativeHandle owner(fd);

  // flock has no timed wait, so poll, briefly at first.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(16));
  }
  m_handle = owner.Release();
  return 0;
}

}  // namespace kelmshore::detail
