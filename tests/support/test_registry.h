// The registry as the registry cases need it. POSIX has none: the library
// reads a store of export files, which the cases write themselves. Windows
// has the real one, where the same export files are applied.
#pragma once

#include <functional>
#include <set>
#include <string>

namespace kelmshore::test {

// Windows: removes the keys in written, then applies the folder's *.reg
// files in byte order of their names to the local-machine root (in the
// 64-bit view, so that Software\Wow6432Node\... is the 32-bit view), adding
// the keys written. POSIX: nothing, as the library reads the folder itself.
void ApplyStoreToRegistry(const std::string& folder, std::set<std::string>& written);

// Windows: removes the keys, with everything below them. POSIX: nothing.
void RemoveTestKeys(std::set<std::string>& written);

// Runs check (giving 0 to 254) as a user without privileges: root reads
// every file, so under root it runs in a child that has given root up.
// -1 when that child could not drop root, and on Windows, where file
// permissions are no mode bits.
int RunUnprivileged(const std::function<int()>& check);

}  // namespace kelmshore::test
