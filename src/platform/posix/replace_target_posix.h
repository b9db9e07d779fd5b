// Finding and checking the file an atomic replacement may replace, and
// giving its stand-in what the file has beside its content.
#pragma once

#include <string>
#include <sys/stat.h>

namespace kelmshore::detail::posix {

// The folder that holds the file a save reaches, opened, with the file's
// name in it and what is there now.
struct ReplaceTarget {
  int folder = -1;
  bool folderReadable = false;  // opened for reading (else only to name files in it), so that it can be synced
  std::string folderPath;       // as the path reached it, ending in '/' unless empty
  std::string name;
  bool found = false;
  // The file found, held open (O_PATH) so that its inode cannot be freed
  // and its number given to another file until the rename has checked it.
  int pin = -1;
  struct stat status {};
};

// 0 or the error; the caller owns target.folder and target.pin, whatever the outcome. Symbolic links are
// followed as the kernel follows them with fs.protected_symlinks set: in a
// sticky folder that all may write, a link owned by neither the caller nor
// the folder's owner is refused (EACCES). A link's own folder is where the
// name it holds is looked up, so a dangling link names a file to create.
// The folder is opened for reading only when it is to be synced.
int FindTarget(const std::string& path, bool syncFolder, ReplaceTarget& target);

// Opens the pin on name in folder and reads its status; ENOENT when none.
int PinFile(int folder, const std::string& name, int& pin, struct stat& status);

// 0 when what is found may be replaced: a regular file that this process
// may both read and write (a save never replaces what its load could not
// have read). EISDIR for a folder, EINVAL for any other kind of file.
int CheckReplaceable(const ReplaceTarget& target);

// Gives the temporary file fd the found target's group (and owner, for
// root), extended attributes (access lists among them) and mode. 0, or the
// error that keeps the save from replacing the target: a group this process
// may not give, an attribute it cannot copy (but those of the security
// modules, which label new files themselves).
int KeepAttributes(int fd, const ReplaceTarget& target);

// The same file: device and inode.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace kelmshore::detail::posix
