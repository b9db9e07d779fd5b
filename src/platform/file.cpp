/*
 * Puts the CFile interface on top of native calls that report failure as an OS error code. Open
 * turns the flags into a request and stores the handle in m_hFile, which the other operations use
 * and which holds kNoHandle while the file is closed. Most failures leave through ThrowOsError as
 * a CFileException; Open instead returns FALSE and fills in the caller's error object, and Abort
 * and the destructor ignore a failed close.
 */
#include <kelmshore/platform/file.h>

#include "platform/native_file.h"
#include "platform/path.h"

namespace {

using kelmshore::detail::FileAccess;
using kelmshore::detail::FileOpenRequest;
using kelmshore::detail::FileShare;
using kelmshore::detail::kNoHandle;

// Access and sharing are small numbers packed into the flags, not independent bits, so each is
// masked out and compared as a whole.
FileOpenRequest RequestFromFlags(UINT flags) {
  FileOpenRequest request;
  switch (flags & 0x3) {
    case CFile::modeWrite: request.access = FileAccess::Write; break;
    case CFile::modeReadWrite: request.access = FileAccess::ReadWrite; break;
    default: request.access = FileAccess::Read; break;
  }
  request.create = (flags & CFile::modeCreate) != 0;
  // modeNoTruncate matters only together with modeCreate: both keep an existing file's content,
  // modeCreate alone empties it, and without modeCreate nothing is cut.
  request.truncate = request.create && (flags & CFile::modeNoTruncate) == 0;
  // The compatibility mode shares nothing, as the class library has it.
  switch (flags & 0x70) {
    case CFile::shareDenyWrite: request.share = FileShare::Read; break;
    case CFile::shareDenyRead: request.share = FileShare::Write; break;
    case CFile::shareDenyNone: request.share = FileShare::ReadWrite; break;
    default: request.share = FileShare::None; break;
  }
  // Never inherited: a child process would keep the lock after we close.
  request.inherit = false;
  return request;
}

}  // namespace

CFile::CFile() : m_hFile(kNoHandle) {}

// The handle is set before the body runs because Open first asks IsOpen, which would otherwise
// read an unset value.
CFile::CFile(LPCTSTR fileName, UINT openFlags) : m_hFile(kNoHandle) {
  CFileException error;
  if (!CFile::Open(fileName, openFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
}

CFile::~CFile() {
  if (IsOpen()) kelmshore::detail::CloseNativeFile(m_hFile);
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  // The earlier file is given up before the new one is tried, so a failed open leaves this object
  // closed.
  if (IsOpen()) Abort();
  m_strFileName = fileName;
  kelmshore::detail::NativeHandle handle = kNoHandle;
  const int rc = kelmshore::detail::OpenNativeFile(fileName, RequestFromFlags(openFlags), handle);
  if (rc != 0) {
    if (error != nullptr) {
      error->m_cause = kelmshore::detail::FileCauseFromOsError(rc);
      error->m_lOsError = rc;
      error->m_strFileName = fileName;
    }
    return FALSE;
  }
  m_hFile = handle;
  return TRUE;
}

// Only an error code throws. A count below the one asked for is simply returned, so callers must
// compare the two.
UINT CFile::Read(void* buffer, UINT count) {
  std::size_t done = 0;
  const int rc = kelmshore::detail::ReadNativeFile(m_hFile, buffer, count, done);
  if (rc != 0) ThrowOsError(rc);
  return static_cast<UINT>(done);
}

// A failure may come after part of the data has reached the file, and the exception does not say
// how much.
void CFile::Write(const void* buffer, UINT count) {
  const int rc = kelmshore::detail::WriteNativeFile(m_hFile, buffer, count);
  if (rc != 0) ThrowOsError(rc);
}

void CFile::Flush() {
  if (!IsOpen()) return;
  const int rc = kelmshore::detail::SyncNativeFile(m_hFile);
  if (rc != 0) ThrowOsError(rc);
}

void CFile::Close() {
  if (!IsOpen()) return;
  const int rc = kelmshore::detail::CloseNativeFile(m_hFile);
  // Forgets the handle before throwing, so a later Close or the destructor cannot close the same
  // number again after the OS has given it to another file.
  m_hFile = kNoHandle;
  if (rc != 0) ThrowOsError(rc);
}

void CFile::Abort() {
  if (!IsOpen()) return;
  kelmshore::detail::CloseNativeFile(m_hFile);
  m_hFile = kNoHandle;
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  std::uint64_t position = 0;
  // The origin goes through unchanged, so begin, current and end must have the values the native
  // call expects.
  const int rc = kelmshore::detail::SeekNativeFile(m_hFile, offset, static_cast<int>(from), position);
  if (rc != 0) ThrowOsError(rc);
  return position;
}

ULONGLONG CFile::GetPosition() const {
  std::uint64_t position = 0;
  // Moving by zero from the current place reports the position without changing it.
  const int rc = kelmshore::detail::SeekNativeFile(m_hFile, 0, current, position);
  if (rc != 0) ThrowOsError(rc);
  return position;
}

ULONGLONG CFile::GetLength() const {
  std::uint64_t length = 0;
  const int rc = kelmshore::detail::GetNativeFileLength(m_hFile, length);
  if (rc != 0) ThrowOsError(rc);
  return length;
}

void CFile::SetLength(ULONGLONG newLength) {
  const int rc = kelmshore::detail::SetNativeFileLength(m_hFile, newLength);
  if (rc != 0) ThrowOsError(rc);
}

void CFile::SeekToBegin() { Seek(0, begin); }
ULONGLONG CFile::SeekToEnd() { return Seek(0, end); }
BOOL CFile::IsOpen() const { return m_hFile != kNoHandle; }
CString CFile::GetFilePath() const { return m_strFileName; }
CString CFile::GetFileName() const {
  // The index is negative when the path has no separator, and the whole name is returned. With '/'
  // as separator, "/tmp/a.txt" finds index 4 and keeps the text from 5, "a.txt".
  const int slash = m_strFileName.ReverseFind(kelmshore::detail::kPathSeparator);
  return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

// Does not return, which is why callers go on to use their results without another check.
void CFile::ThrowOsError(int osError) const {
  AfxThrowFileException(kelmshore::detail::FileCauseFromOsError(osError), osError, m_strFileName);
}
