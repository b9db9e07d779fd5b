/*
 * Builds the exception objects the platform layer throws and puts their errors into words. The
 * AfxThrow functions allocate an object and throw its pointer, so whoever catches it has to
 * dispose of it, normally through Delete. The file and component exceptions compose their message
 * in a CString and pass it to CopyMessage, which fits it to the caller's buffer.
 */
#include <kelmshore/platform/exceptions.h>

#include "platform/native_file.h"

#include <cstdio>

namespace {

// maxError includes the terminator, and longer text is cut: a buffer of 5 receives "file" from
// "file not found". The result is TRUE even then.
BOOL CopyMessage(const char* text, LPTSTR error, UINT maxError) {
  if (error == nullptr || maxError == 0) return FALSE;
  std::snprintf(error, maxError, "%s", text);
  return TRUE;
}

const char* FileCauseText(int cause) {
  switch (cause) {
    case CFileException::fileNotFound: return "file not found";
    case CFileException::badPath: return "bad path";
    case CFileException::tooManyOpenFiles: return "too many open files";
    case CFileException::accessDenied: return "access denied";
    case CFileException::invalidFile: return "invalid file";
    case CFileException::directoryFull: return "directory full";
    case CFileException::badSeek: return "bad seek";
    case CFileException::hardIO: return "hardware input/output error";
    case CFileException::sharingViolation: return "sharing violation";
    case CFileException::lockViolation: return "lock violation";
    case CFileException::diskFull: return "disk full";
    case CFileException::endOfFile: return "end of file";
    case CFileException::none: return "no error";
    default: return "file error";
  }
}

}  // namespace

CException::CException(BOOL autoDelete) : m_bAutoDelete(autoDelete) {}
CException::~CException() = default;
// The object may be gone when this returns, so the caller must not touch it again. One that lives
// on the stack must not be auto-deleting if Delete is called on it.
void CException::Delete() {
  if (m_bAutoDelete) delete this;
}
BOOL CException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext != nullptr) *helpContext = 0;
  // Leaves an empty string behind, so a caller that ignores the FALSE does not read an unset
  // buffer.
  if (error != nullptr && maxError > 0) *error = '\0';
  return FALSE;
}

CFileException::CFileException(int cause, LONG osError, LPCTSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
CFileException::~CFileException() = default;
BOOL CFileException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext != nullptr) *helpContext = 0;
  CString text;
  if (m_strFileName.IsEmpty()) {
    text.Format("%s", FileCauseText(m_cause));
  } else {
    text.Format("%s: %s", m_strFileName, FileCauseText(m_cause));
  }
  // Only a positive code adds the system's own description in parentheses; zero or a negative one
  // leaves the cause text alone.
  if (m_lOsError > 0) {
    text.AppendFormat(" (%s)", kelmshore::detail::DescribeOsError(static_cast<int>(m_lOsError)).c_str());
  }
  return CopyMessage(text, error, maxError);
}

COleException::COleException(SCODE sc) : m_sc(sc) {}
COleException::~COleException() = default;
BOOL COleException::GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext) const {
  if (helpContext != nullptr) *helpContext = 0;
  CString text;
  // The cast keeps the code to eight digits. A negative value passed as signed would be widened to
  // 64 bits by the formatter and print sixteen.
  text.Format("component error 0x%08X", static_cast<std::uint32_t>(m_sc));
  return CopyMessage(text, error, maxError);
}
// A null pointer is fine here: dynamic_cast gives null for it, and the result is E_UNEXPECTED, as
// for an exception of another type.
SCODE COleException::Process(const CException* e) {
  if (const auto* ole = dynamic_cast<const COleException*>(e)) return ole->m_sc;
  return E_UNEXPECTED;
}

CInvalidArgException::CInvalidArgException() = default;
CInvalidArgException::~CInvalidArgException() = default;

void AfxThrowOleException(SCODE sc) { throw new COleException(sc); }
void AfxThrowFileException(int cause, LONG osError, LPCTSTR fileName) {
  throw new CFileException(cause, osError, fileName);
}
void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
