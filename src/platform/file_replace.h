// Replacing a file's content atomically: the new content goes to a
// temporary file beside the target, which is then renamed over it, so a
// crash or a full disk leaves either the old file or the new one, never a
// torn one.
#pragma once

#include "platform/native_file.h"
#include "platform/os_errors.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelmshore::detail {

// Whether the system refuses to rename over a file that anyone holds open,
// as Windows does: there it passes over no holder by itself, and a caller's
// own open of the target must be closed before Commit.
#if defined(_WIN32)
inline constexpr bool kReplaceNeedsTargetClosed = true;
#else
inline constexpr bool kReplaceNeedsTargetClosed = false;
#endif

enum class Durability {
  ProcessCrash,  // survives the program being killed (rename only)
  PowerLoss,     // also survives the machine stopping (data and folder synced)
};

// What a save does when no temporary file can be made beside the target
// (a read-only folder, a file system out of inodes).
enum class WhenNoTemporary {
  Fail,            // the save fails and the target stays as it is
  RewriteInPlace,  // an existing target that may be written is rewritten in
                   // place, as a plain rewrite would: cut, written, synced
};

class AtomicReplacement {
 public:
  // Symbolic links in target are followed where the kernel would follow
  // them for this caller; one that another user planted in a sticky folder
  // open to all is refused (POSIX: Windows has no such folders, and follows
  // its links and junctions). Only a regular file is ever replaced.
  explicit AtomicReplacement(const std::string& target, Durability durability = Durability::ProcessCrash,
                             WhenNoTemporary whenNoTemporary = WhenNoTemporary::Fail);
  ~AtomicReplacement();  // removes the temporary file unless committed
  AtomicReplacement(const AtomicReplacement&) = delete;
  AtomicReplacement& operator=(const AtomicReplacement&) = delete;

  // Creates the empty temporary file, with the target's permissions, group
  // and extended attributes when the target exists (its owner too for
  // root). Fails, leaving the target as it is, when the target exists but
  // may not be both read and written (kErrorAccessDenied), is not a regular
  // file, or its group cannot be kept.
  int Create();
  // The temporary file's name; empty while it has none (POSIX creates it
  // unnamed where the file system can) until CloseHandle names it. The
  // target itself when rewriting in place.
  const std::string& TempPath() const { return m_tempPath; }
  const std::string& TargetPath() const { return m_target; }
  bool RewritesInPlace() const { return m_inPlace; }

  // Writes to the temporary file through the handle Create opened.
  int Write(const void* data, std::size_t size);
  // Closes the handle (for callers that write the temporary file by name),
  // naming the file first where it has no name. On POSIX the file is then
  // no longer guarded: a save of the same target meanwhile may take it for
  // the leftover of one that died.
  int CloseHandle();
  // Renames the temporary file over the target, syncing its content first
  // (and the folder after) for PowerLoss, provided the target is still the
  // file Create checked. An error after the rename (the folder sync) leaves
  // the new content in place. Rewriting in place, syncs the target.
  int Commit();

 private:
  int NameTemporary();  // the platform's naming of an unnamed temporary file

  std::string m_target;
  std::string m_tempPath;
  Durability m_durability;
  WhenNoTemporary m_whenNoTemporary;
  NativeHandle m_handle = kNoHandle;
  bool m_committed = false;
  bool m_inPlace = false;
  // POSIX: the target's folder from Create to Commit, the name of the target
  // and of the temporary file within it, what Create found there, and a
  // second descriptor of the temporary file that keeps it guarded (locked)
  // across the rename.
  NativeHandle m_folder = kNoHandle;
  bool m_folderReadable = false;
  std::string m_name;
  std::string m_tempName;
  // The temporary file would vanish with its handle: unnamed on POSIX,
  // marked for deletion on Windows.
  bool m_unnamed = false;
  NativeHandle m_guard = kNoHandle;
  bool m_targetFound = false;
  NativeHandle m_pin = kNoHandle;  // the target found, held open until the rename
  std::uint64_t m_targetDevice = 0;
  std::uint64_t m_targetInode = 0;
};

}  // namespace kelmshore::detail
