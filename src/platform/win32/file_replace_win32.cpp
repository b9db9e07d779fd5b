#include "platform/file_replace.h"

#include "platform/fault_injection.h"
#include "platform/win32/windows_sdk.h"

#include <cstdio>
#include <random>

namespace kelmshore::detail {
namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

// Both separators count, as they do for the OS.
std::size_t NameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? 0 : separator + 1;
}

// The file a symbolic link (or junction) in path leads to; path itself when
// it is no link or the link leads nowhere.
std::string ResolveLinks(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const HANDLE file = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  char buffer[MAX_PATH + 8];
  const DWORD length = ::GetFinalPathNameByHandleA(file, buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  ::CloseHandle(file);
  if (length == 0 || length >= sizeof buffer) return path;
  std::string resolved(buffer, length);
  // The answer comes in the \\?\ form; the narrow calls want it plain.
  if (resolved.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + resolved.substr(8);
  if (resolved.compare(0, 4, "\\\\?\\") == 0) return resolved.substr(4);
  return resolved;
}

std::string RandomSuffix() {
  std::random_device entropy;
  const unsigned long long value = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", value);
  return text;
}

int SyncByName(const std::string& path) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  const int rc = SyncNativeFile(reinterpret_cast<NativeHandle>(file));
  ::CloseHandle(file);
  return rc;
}

// Whether the target may be written in place: a read-only attribute or an
// access list that denies it fails here as the write would.
int CheckWritable(const std::string& path) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  ::CloseHandle(file);
  return 0;
}

}  // namespace

AtomicReplacement::AtomicReplacement(const std::string& target, Durability durability)
    : m_target(ResolveLinks(target)), m_durability(durability) {}

AtomicReplacement::~AtomicReplacement() {
  CloseHandle();
  if (!m_committed && !m_tempPath.empty()) ::DeleteFileA(m_tempPath.c_str());
}

int AtomicReplacement::Create() {
  // The new file keeps the target's attributes (hidden, archive, ...).
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD existing = ::GetFileAttributesA(m_target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES) {
    if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return kErrorIsFolder;
    // Checked by attribute too: an administrator's open would get past it,
    // but the rename would not.
    if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return kErrorAccessDenied;
    if (const int rc = CheckWritable(m_target); rc != 0) return rc;
    attributes = existing & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  }
  const std::size_t nameStart = NameStart(m_target);
  const std::string folder = m_target.substr(0, nameStart);
  const std::string name = m_target.substr(nameStart);
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = folder + "." + name + "." + RandomSuffix() + ".tmp";
    const HANDLE file =
        ::CreateFileA(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      m_tempPath = std::move(candidate);
      m_handle = reinterpret_cast<NativeHandle>(file);
      return 0;
    }
    const int error = LastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_FILE_EXISTS;
}

int AtomicReplacement::Write(const void* data, std::size_t size) {
  if (m_handle == kNoHandle) return kErrorBadHandle;
  return WriteNativeFile(m_handle, data, size);
}

int AtomicReplacement::CloseHandle() {
  if (m_handle == kNoHandle) return 0;
  const int rc = CloseNativeFile(m_handle);
  m_handle = kNoHandle;
  return rc;
}

int AtomicReplacement::Commit() {
  if (m_tempPath.empty()) return kErrorBadHandle;
  if (m_durability == Durability::PowerLoss) {
    // Synced now, after the last write: a handle closed early means the
    // content went in by name since.
    const int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncByName(m_tempPath);
    if (rc != 0) return rc;
  }
  if (const int rc = CloseHandle(); rc != 0) return rc;
  if (const int injected = InjectedFault(FileOperation::Rename)) return injected;
  // One rename, so a reader sees the old file or the new one; write-through
  // returns only once the rename is on the disk, which stands in for the
  // folder sync.
  DWORD flags = MOVEFILE_REPLACE_EXISTING;
  if (m_durability == Durability::PowerLoss) flags |= MOVEFILE_WRITE_THROUGH;
  if (!::MoveFileExA(m_tempPath.c_str(), m_target.c_str(), flags)) return LastError();
  m_committed = true;
  return 0;
}

}  // namespace kelmshore::detail
