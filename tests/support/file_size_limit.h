// A limit on the size of the files this process writes, for the cases where
// a write must fail as on a full disk. POSIX has one (RLIMIT_FSIZE);
// Windows has none.
#pragma once

namespace kelmshore::test {

// Limits the files this process writes to bytes, past which writes fail
// with the full-disk error; false where the platform has no such limit.
bool LimitFileSize(long bytes);

}  // namespace kelmshore::test
