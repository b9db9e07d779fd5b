// Replacing a file's content atomically: the new content goes to a
// temporary file beside the target, which is then renamed over it, so a
// crash or a full disk leaves either the old file or the new one, never a
// torn one.
#pragma once

#include "platform/native_file.h"
#include "platform/os_errors.h"

#include <cstddef>
#include <string>

namespace kelmshore::detail {

enum class Durability {
  ProcessCrash,  // survives the program being killed (rename only)
  PowerLoss,     // also survives the machine stopping (data and folder synced)
};

class AtomicReplacement {
 public:
  // Symbolic links in target are followed: the file they name is replaced.
  explicit AtomicReplacement(const std::string& target, Durability durability = Durability::ProcessCrash);
  ~AtomicReplacement();  // removes the temporary file unless committed
  AtomicReplacement(const AtomicReplacement&) = delete;
  AtomicReplacement& operator=(const AtomicReplacement&) = delete;

  // Creates the empty temporary file, with the target's permissions when
  // the target exists. Fails with kErrorAccessDenied when the target exists
  // but may not be written, as writing it in place would.
  int Create();
  const std::string& TempPath() const { return m_tempPath; }
  const std::string& TargetPath() const { return m_target; }

  // Writes to the temporary file through the handle Create opened.
  int Write(const void* data, std::size_t size);
  // Closes the handle (for callers that write the temporary file by name).
  int CloseHandle();
  // Renames the temporary file over the target, syncing its content first
  // (and the folder after) for PowerLoss. An error after the rename (the
  // folder sync) leaves the new content in place.
  int Commit();

 private:
  std::string m_target;
  std::string m_tempPath;
  Durability m_durability;
  NativeHandle m_handle = kNoHandle;
  bool m_committed = false;
};

// Whether this process may hold the target open while it is replaced: a
// rename passes over open files on POSIX, but Windows refuses to replace a
// file that any handle holds.
#if defined(_WIN32)
inline constexpr bool kReplacesOpenTargets = false;
#else
inline constexpr bool kReplacesOpenTargets = true;
#endif

}  // namespace kelmshore::detail
