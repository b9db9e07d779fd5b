#include "platform/registry_files.h"

#include "platform/native_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmshore::detail {
namespace {

constexpr char kDefaultFolder[] = "/etc/kelmshore/registry.d";

struct FolderCloser {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

// What the shell pattern *.reg matches: no hidden files.
bool IsStoreFileName(const char* name) {
  const std::size_t length = std::strlen(name);
  return name[0] != '.' && length > 4 && std::strcmp(name + length - 4, ".reg") == 0;
}

}  // namespace

std::string RegistryStoreFolder() {
  const char* folder = ::secure_getenv("KELMSHORE_REGISTRY_DIR");
  return folder != nullptr && *folder != '\0' ? folder : kDefaultFolder;
}

std::vector<std::string> ListRegistryStoreFiles(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.c_str()));
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing.get())) {
    if (IsStoreFileName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name.insert(0, folder + "/");
  return names;
}

bool ReadRegistryStoreFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = -1;
  do {
    // Non-blocking, so that a pipe given the name of a file cannot stall the read.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  const UniqueNativeHandle owner(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Every read of the registry reads the store whole: a file that size can
  // only be a mistake, and is not read again and again.
  if (info.st_size > static_cast<off_t>(kMaxStoreFileBytes)) return false;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    std::size_t done = 0;
    if (ReadNativeFile(fd, buffer, sizeof buffer, done) != 0) return false;
    if (done == 0) return true;
    bytes.append(buffer, done);
    // One that grows while it is read is cut off the same way.
    if (bytes.size() > kMaxStoreFileBytes) {
      bytes.clear();
      return false;
    }
  }
}

}  // namespace kelmshore::detail
