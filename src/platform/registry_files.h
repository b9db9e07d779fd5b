// The folder of registry export files that stands in for the local-machine
// root where the machine has no registry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelmshore::detail {

// KELMSHORE_REGISTRY_DIR when set (ignored in setuid programs), else
// /etc/kelmshore/registry.d.
std::string RegistryStoreFolder();

// Paths of the folder's *.reg files in byte order of their names; none when
// the folder cannot be read.
std::vector<std::string> ListRegistryStoreFiles(const std::string& folder);

// Larger files are skipped as unreadable ones are.
inline constexpr std::size_t kMaxStoreFileBytes = 64 * 1024 * 1024;

// The whole content of a regular file; false when it cannot be read, is
// not a regular file (a pipe or device is not waited on) or is larger than
// kMaxStoreFileBytes.
bool ReadRegistryStoreFile(const std::string& path, std::string& bytes);

}  // namespace kelmshore::detail
