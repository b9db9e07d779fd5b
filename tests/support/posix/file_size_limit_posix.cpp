#include "support/file_size_limit.h"

#include <csignal>
#include <sys/resource.h>

namespace kelmshore::test {

bool LimitFileSize(long bytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

}  // namespace kelmshore::test
