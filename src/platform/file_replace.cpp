#include "platform/file_replace.h"

#include "platform/fault_injection.h"
#include "platform/file_replace_os.h"

#include <cstdio>
#include <random>

namespace kelmshore::detail {
namespace {

std::string RandomSuffix() {
  std::random_device entropy;
  const unsigned long long value = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", value);
  return text;
}

}  // namespace

AtomicReplacement::AtomicReplacement(const std::string& target, Durability durability)
    : m_target(os::ResolveLinks(target)), m_durability(durability) {}

AtomicReplacement::~AtomicReplacement() {
  CloseHandle();
  if (!m_committed && !m_tempPath.empty()) os::RemoveFile(m_tempPath);
}

int AtomicReplacement::Create() {
  std::uint32_t permissions = 0;
  if (const int rc = os::InspectReplaceTarget(m_target, permissions); rc != 0) return rc;
  const std::size_t nameStart = os::NameStart(m_target);
  const std::string folder = m_target.substr(0, nameStart);
  const std::string name = m_target.substr(nameStart);
  if (const int injected = InjectedFault(FileOperation::Open)) return injected;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string candidate = folder + "." + name + "." + RandomSuffix() + ".tmp";
    NativeHandle handle = kNoHandle;
    const int rc = os::CreateNewFile(candidate, permissions, handle);
    if (rc == 0) {
      m_tempPath = std::move(candidate);
      m_handle = handle;
      return 0;
    }
    if (rc != kErrorAlreadyExists) return rc;
  }
  return kErrorAlreadyExists;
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
  const bool durable = m_durability == Durability::PowerLoss;
  if (durable) {
    // Synced now, after the last write: a handle closed early means the
    // content went in by name since.
    const int rc = m_handle != kNoHandle ? SyncNativeFile(m_handle) : os::SyncFileByName(m_tempPath);
    if (rc != 0) return rc;
  }
  if (const int rc = CloseHandle(); rc != 0) return rc;
  if (const int injected = InjectedFault(FileOperation::Rename)) return injected;
  if (const int rc = os::RenameOver(m_tempPath, m_target, durable); rc != 0) return rc;
  m_committed = true;
  return durable ? os::SyncAfterRename(m_target) : 0;
}

}  // namespace kelmshore::detail
