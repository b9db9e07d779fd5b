// What atomic replacement asks of the OS (posix/ or win32/).
#pragma once

#include "platform/native_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelmshore::detail::os {

// The file a write to path would reach: symbolic links followed; a dangling
// link gives the path it points at.
std::string ResolveLinks(const std::string& path);

// Where the name starts in path (after its last separator).
std::size_t NameStart(const std::string& path);

// 0 when target is missing or may be written in place, with the permissions
// a new file standing in for it keeps (mode bits, or attributes); else the
// error writing it in place would give.
int InspectReplaceTarget(const std::string& target, std::uint32_t& permissions);

// Creates path, which must not exist, empty and open for writing;
// kErrorAlreadyExists when it exists.
int CreateNewFile(const std::string& path, std::uint32_t permissions, NativeHandle& handle);

int SyncFileByName(const std::string& path);

// Renames from over to in one step. durable: the rename is on the device
// before the call returns (or SyncAfterRename finishes it).
int RenameOver(const std::string& from, const std::string& to, bool durable);
int SyncAfterRename(const std::string& to);

void RemoveFile(const std::string& path);

}  // namespace kelmshore::detail::os
