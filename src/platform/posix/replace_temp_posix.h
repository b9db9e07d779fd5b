// The temporary files of atomic replacements. Their names are short and
// fixed for each target: ".ks", 16 hex digits, ".tmp", whatever the
// target's length. A live save holds a lock on its temporary file for as
// long as the file has a name, so the next save of the same target can tell
// the file of a save that died (no lock) and remove it: nothing accumulates.
#pragma once

#include <string>

namespace kelmshore::detail::posix {

// The names tried for target name's temporary file, in order.
inline constexpr unsigned kTemporarySlots = 16;
std::string TemporaryName(const std::string& target, unsigned slot);

// Takes the guard lock on fd, a temporary file open for writing. An open
// file description's own lock: it is neither the sharing lock (flock) that
// readers of the target take nor affected by other descriptors' closes.
int Guard(int fd);

// Creates a named temporary file for target in folder, guarded: 0 with fd
// and name set, or the error of the create.
int CreateNamedTemporary(int folder, const std::string& target, int mode, int& fd, std::string& name);

// Links the guarded unnamed file fd into folder under a temporary name: 0
// with name set, or the error of the link.
int LinkUnnamedTemporary(int fd, int folder, const std::string& target, std::string& name);

// Links the unnamed file fd into folder as name; EEXIST when taken.
int LinkUnnamed(int fd, int folder, const std::string& name);

}  // namespace kelmshore::detail::posix
