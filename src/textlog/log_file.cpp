#include <kelmshore/textlog/log_file.h>

#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Read and write, created or cut to zero length, shared with nobody, text mode.
constexpr UINT kOpenFlags = CFile::modeCreate | CFile::modeReadWrite;

std::string_view PrefixOf(CLogFile::MsgType kind) {
  if (kind == CLogFile::MsgWarning) return "Warning: ";
  if (kind == CLogFile::MsgError) return "Error  : ";
  return "";
}

// A line this short is put together here and goes into the file's buffer in
// one piece; a longer one goes in as its three pieces.
constexpr std::size_t kShortLine = 256;

}  // namespace

CLogFile::CLogFile() : m_bOpen(0) {}

CLogFile::~CLogFile() {
  try {
    CloseFile();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
    // Nothing may leave a destructor; the handle is closed all the same.
  }
}

void CLogFile::SetFileName(CString name) { m_strFilePath = std::move(name); }

int CLogFile::OpenFile(CString name) {
  m_strFilePath = std::move(name);
  // Reopening must not drop the held handle or its buffered text.
  CloseFile();
  try {
    m_bOpen = m_file.Open(m_strFilePath, kOpenFlags) ? 1 : 0;
  } catch (CException* e) {
    e->Delete();
    m_bOpen = 0;
  }
  return m_bOpen;
}

int CLogFile::OpenFile1() {
  if (m_strFilePath.IsEmpty()) return 0;
  return OpenFile(m_strFilePath);
}

void CLogFile::CloseFile() {
  if (!m_bOpen) return;
  // The handle is gone even when writing out the buffer fails.
  m_bOpen = 0;
  m_file.Close();
}

int CLogFile::WriteLog(CString message, CLogFile::MsgType kind) {
  if (!m_bOpen && !OpenFile1()) return 0;
  // The message up to a NUL, as WriteString takes it; one write once flushed.
  const std::string_view prefix = PrefixOf(kind);
  const std::string_view text(static_cast<LPCTSTR>(message));
  if (prefix.size() + text.size() < kShortLine) {
    char line[kShortLine];
    std::memcpy(line, prefix.data(), prefix.size());
    std::memcpy(line + prefix.size(), text.data(), text.size());
    line[prefix.size() + text.size()] = '\n';
    m_file.Write(line, static_cast<UINT>(prefix.size() + text.size() + 1));
  } else {
    m_file.Write(prefix.data(), static_cast<UINT>(prefix.size()));
    m_file.Write(text.data(), static_cast<UINT>(text.size()));
    m_file.Write("\n", 1);
  }
  m_file.Flush();
  return 1;
}

int CLogFile::WriteString(CString text) {
  if (!m_bOpen && !OpenFile1()) return 0;
  m_file.WriteString(text);
  m_file.WriteString("\n");
  return 1;
}

int CLogFile::WriteBlankLine() {
  if (!m_bOpen && !OpenFile1()) return 0;
  m_file.WriteString("\n");
  return 1;
}
