#include "platform/file_replace.h"

#include "platform/fault_injection.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/windows_sdk.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace kelmshore::detail {
namespace {

int LastError() { return static_cast<int>(::GetLastError()); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Windows 10's rename with flags, which the SDK declares only for builds
// that require that version: the class and flag values it documents.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// Symbolic links and junctions: the final path of what they open.
std::string ResolveLinks(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
  const win32::UniqueHandle file(
      ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return path;
  char buffer[MAX_PATH + 8];
  const DWORD length = ::GetFinalPathNameByHandleA(file.Get(), buffer, sizeof buffer, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= sizeof buffer) return path;
  std::string resolved(buffer, length);
  // The answer comes in the \\?\ form; the narrow calls want it plain.
  if (resolved.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + resolved.substr(8);
  if (resolved.compare(0, 4, "\\\\?\\") == 0) return resolved.substr(4);
  return resolved;
}

// Both separators count, as they do for the OS, and so does the colon of a
// drive-relative path (C:name).
std::size_t NameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// 0 when target is missing or may be written in place, with the attributes
// (hidden, archive, ...) its stand-in keeps; the new file takes the folder's
// access list. Else the error writing in place would give.
int InspectTarget(const std::string& target, DWORD& attributes) {
  attributes = FILE_ATTRIBUTE_NORMAL;
  const DWORD existing = ::GetFileAttributesA(target.c_str());
  if (existing == INVALID_FILE_ATTRIBUTES) return 0;
  if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return kErrorIsFolder;
  // Checked by attribute too: an administrator's open gets past it, but the
  // rename would not.
  if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return kErrorAccessDenied;
  // An access list that denies writing fails here as the write would, and
  // one that denies reading too: a save replaces only what its load could
  // have read.
  const win32::UniqueHandle file(::CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return LastError();
  // Only files on a disk are replaced: never a device or a pipe.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return ERROR_BAD_FILE_TYPE;
  constexpr DWORD kKept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD kept = existing & kKept;
  if (kept != 0) attributes = kept;
  return 0;
}

// Short and of one length, so that any name the file system takes can be
// saved beside it.
std::string TemporaryName() {
  std::random_device entropy;
  const unsigned long long value = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  char text[24];
  std::snprintf(text, sizeof text, ".ks%016llx.tmp", value);
  return text;
}

// A temporary file marked for deletion goes when its last handle closes,
// so a save that dies leaves nothing; the mark is lifted just before the
// rename. false when the volume cannot mark it.
bool MarkForDeletion(NativeHandle handle, bool doomed) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = doomed ? TRUE : FALSE;
  return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

int SyncByName(const std::string& path) {
  const win32::UniqueHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return LastError();
  return SyncNativeFile(reinterpret_cast<NativeHandle>(file.Get()));
}

// The rename of Windows 10 that replaces a target others hold open, as
// POSIX does, provided every holder lets others delete it (readers that
// deny nobody do). false when the OS or the volume cannot do it.
bool RenameOverOpenTarget(const std::string& from, const std::string& to, bool durable, int& error) {
  char full[MAX_PATH];
  const DWORD fullLength = ::GetFullPathNameA(to.c_str(), MAX_PATH, full, nullptr);
  if (fullLength == 0 || fullLength >= MAX_PATH) return false;
  const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, full, static_cast<int>(fullLength), nullptr, 0);
  if (wideLength <= 0) return false;
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + static_cast<std::size_t>(wideLength) * sizeof(WCHAR));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The flags take the place of ReplaceIfExists, at the start.
  const DWORD renameFlags = kRenameReplaceIfExists | kRenamePosixSemantics;
  std::memcpy(buffer.data(), &renameFlags, sizeof renameFlags);
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(wideLength) * sizeof(WCHAR);
  ::MultiByteToWideChar(CP_ACP, 0, full, static_cast<int>(fullLength), rename->FileName, wideLength);
  const win32::UniqueHandle file(::CreateFileA(from.c_str(), DELETE | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  if (!::SetFileInformationByHandle(file.Get(), kFileRenameInfoEx, rename, static_cast<DWORD>(buffer.size()))) {
    const DWORD failure = ::GetLastError();
    // Not known to this OS or volume: the caller keeps its first error.
    if (failure == ERROR_INVALID_PARAMETER || failure == ERROR_NOT_SUPPORTED || failure == ERROR_INVALID_FUNCTION) {
      return false;
    }
    error = static_cast<int>(failure);
    return true;
  }
  error = durable ? SyncNativeFile(reinterpret_cast<NativeHandle>(file.Get())) : 0;
  return true;
}

// Write-through returns only once the rename is on the disk, which stands in
// for the folder sync.
int RenameOver(const std::string& from, const std::string& to, bool durable) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING;
  if (durable) flags |= MOVEFILE_WRITE_THROUGH;
  if (::MoveFileExA(from.c_str(), to.c_str(), flags)) return 0;
  int error = LastError();
  // A target held open (by a reader that lets others delete it) refuses
  // that rename but may take the other.
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) RenameOverOpenTarget(from, to, durable, error);
  return error;
}

}  // namespace

AtomicReplacement::AtomicReplacement(const std::string& target, Durability durability, WhenNoTemporary whenNoTemporary)
    : m_target(ResolveLinks(target)), m_durability(durability), m_whenNoTemporary(whenNoTemporary) {}

AtomicReplacement::~AtomicReplacement() {
  // A file still marked goes with the close.
  if (m_handle != kNoHandle) CloseNativeFile(m_handle);
  if (!m_committed && !m_inPlace && !m_tempPath.empty()) ::DeleteFileA(m_tempPath.c_str());
}

int AtomicReplacement::Create() {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (const int rc = InspectTarget(m_target, attributes); rc != 0) return rc;
  const std::size_t nameStart = NameStart(m_target);
  const std::string folder = m_target.substr(0, nameStart);
  int error = InjectedFault(FileOperation::Open);
  for (int attempt = 0; error == 0 && attempt < 16; ++attempt) {
    std::string candidate = folder + TemporaryName();
    const HANDLE file =
        ::CreateFileA(candidate.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      m_tempPath = std::move(candidate);
      m_handle = reinterpret_cast<NativeHandle>(file);
      m_unnamed = MarkForDeletion(m_handle, true);
      return 0;
    }
    error = LastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) error = 0;
  }
  if (error == 0) return kErrorAlreadyExists;
  const bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_DISK_FULL || error == ERROR_WRITE_PROTECT;
  if (m_whenNoTemporary != WhenNoTemporary::RewriteInPlace || !refused) return error;
  // The folder takes no new file: the target itself, if it is there and
  // may be written, is cut and written in place, as a plain rewrite would.
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  const HANDLE file = ::CreateFileA(m_target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return error;
  if (!::SetEndOfFile(file)) {
    const int cut = LastError();
    ::CloseHandle(file);
    return cut;
  }
  m_handle = reinterpret_cast<NativeHandle>(file);
  m_tempPath = m_target;
  m_inPlace = true;
  return 0;
}

// Created with its name, but marked for deletion with its handle's close.
int AtomicReplacement::NameTemporary() {
  if (!m_unnamed) return 0;
  if (!MarkForDeletion(m_handle, false)) return LastError();
  m_unnamed = false;
  return 0;
}

int AtomicReplacement::Commit() {
  if (m_tempPath.empty()) return kErrorBadHandle;
  const bool durable = m_durability == Durability::PowerLoss;
  if (m_inPlace) {
    // Synced whatever the durability: there is no old file to fall back on.
    int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncByName(m_target);
    if (const int closed = CloseHandle(); rc == 0) rc = closed;
    m_committed = rc == 0;
    return rc;
  }
  if (durable) {
    // Synced now, after the last write: a handle closed early means the
    // content went in by name since.
    const int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : SyncByName(m_tempPath);
    if (rc != 0) return rc;
  }
  if (const int rc = CloseHandle(); rc != 0) return rc;
  if (const int injected = InjectedFault(FileOperation::Rename)) return injected;
  if (const int rc = RenameOver(m_tempPath, m_target, durable); rc != 0) return rc;
  m_committed = true;
  return 0;
}

}  // namespace kelmshore::detail
