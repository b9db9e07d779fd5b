/*
 * Judges write access by the effective user id, and removes it through mode bits.
 */
#include "support/file_modes.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::test {

bool WritesReadOnlyFiles() { return ::geteuid() == 0; }

void MakeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }

}  // namespace kelmshore::test
