/*
 * Puts a write buffer and a read buffer between callers and the native file, and in text mode
 * turns LF into CR LF and back. At most one buffer holds data: FillReadBuffer writes waiting text
 * out before it reads, and Write gives unread bytes back before it adds text. In text mode each
 * write to the OS also updates m_lineHead, the bytes of an unfinished line already in the file, so
 * that a write that stops halfway can be cut back to whole lines or closed off by the next Write.
 */
#include <kelmshore/platform/file.h>

#include "platform/native_file.h"

#include <cstring>

namespace {

// Text waiting in the write buffer goes to the OS once it reaches this size.
constexpr std::size_t kWriteBufferLimit = 16 * 1024;
constexpr std::size_t kReadChunk = 16 * 1024;

// Text mode writes every LF as CR LF. Appends by length and skips empty
// pieces: every message of the text log comes through here.
void AppendAsText(std::string& out, const char* in, std::size_t count) {
  const char* const end = in + count;
  while (in < end) {
    const auto* lf = static_cast<const char*>(std::memchr(in, '\n', static_cast<std::size_t>(end - in)));
    if (lf == nullptr) {
      out.append(in, static_cast<std::size_t>(end - in));
      return;
    }
    if (lf != in) out.append(in, static_cast<std::size_t>(lf - in));
    out.append("\r\n", 2);
    in = lf + 1;
  }
}

}  // namespace

CStdioFile::CStdioFile() : m_bText(true), m_readPos(0), m_lineHead(0), m_bTornLine(false) {}

CStdioFile::CStdioFile(LPCTSTR fileName, UINT openFlags)
    : m_bText(true), m_readPos(0), m_lineHead(0), m_bTornLine(false) {
  CFileException error;
  if (!Open(fileName, openFlags, &error)) AfxThrowFileException(error.m_cause, error.m_lOsError, fileName);
}

CStdioFile::~CStdioFile() {
  if (!IsOpen()) return;
  // The result is dropped because no exception may leave a destructor; call Close first to learn
  // of a failed write.
  WriteOutBuffer();
  CFile::Abort();
}

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error) {
  if (IsOpen()) Abort();
  ResetBuffers();
  m_bText = (openFlags & typeBinary) == 0;
  return CFile::Open(fileName, openFlags, error);
}

void CStdioFile::ResetBuffers() {
  m_writeBuffer.clear();
  m_readBuffer.clear();
  m_readPos = 0;
  m_lineHead = 0;
  m_bTornLine = false;
}

void CStdioFile::FlushWriteBuffer() {
  const int rc = WriteOutBuffer();
  if (rc != 0) ThrowOsError(rc);
}

int CStdioFile::WriteOutBuffer() {
  if (m_writeBuffer.empty()) return 0;
  std::size_t written = 0;
  const int rc = kelmshore::detail::WriteNativeFile(m_hFile, m_writeBuffer.data(), m_writeBuffer.size(), written);
  if (m_bText) {
    if (rc == 0) {
      NoteLineHead(written);
    } else {
      KeepWholeLines(written);
    }
  }
  // What failed is reported now, not again at every later flush or the close.
  m_writeBuffer.clear();
  return rc;
}

// The first written bytes of the buffer reached the file: where its last
// line now stands.
void CStdioFile::NoteLineHead(std::size_t written) {
  std::size_t lineEnd = written;
  while (lineEnd > 0 && m_writeBuffer[lineEnd - 1] != '\n') --lineEnd;
  // With "ab\r\ncde" all written, lineEnd is 4 and the head is 3. Five more bytes without an LF
  // make it 8, since their line began in an earlier write.
  m_lineHead = lineEnd > 0 ? written - lineEnd : m_lineHead + written;
}

// A write stopped after written bytes. The file is cut back to the start of
// the line it stopped in, where it ends there (a write inside a file cuts
// nothing); otherwise the next text starts on a line of its own.
void CStdioFile::KeepWholeLines(std::size_t written) {
  NoteLineHead(written);
  if (m_lineHead == 0) return;
  std::uint64_t position = 0;
  std::uint64_t length = 0;
  std::uint64_t cut = 0;
  // If "one\r\ntwo\r\n" stops after 7 bytes, the head is 2 and the cut removes "tw". Seeking by 0
  // only asks for the position, and comparing the head with it keeps the unsigned subtraction from
  // wrapping. The last seek puts the next write at the new end.
  if (kelmshore::detail::SeekNativeFile(m_hFile, 0, current, position) == 0 &&
      kelmshore::detail::GetNativeFileLength(m_hFile, length) == 0 && position == length && m_lineHead <= position &&
      kelmshore::detail::SetNativeFileLength(m_hFile, position - m_lineHead) == 0 &&
      kelmshore::detail::SeekNativeFile(m_hFile, static_cast<std::int64_t>(position - m_lineHead), begin, cut) == 0) {
    m_lineHead = 0;
    return;
  }
  m_bTornLine = true;
}

void CStdioFile::DropReadBuffer() {
  const std::size_t unread = m_readBuffer.size() - m_readPos;
  m_readBuffer.clear();
  m_readPos = 0;
  // The OS stands past bytes the caller has not seen: with 100 of 16384 used, it goes back 16284.
  // The base Seek is named because the override would also reset the line state.
  if (unread > 0) CFile::Seek(-static_cast<LONGLONG>(unread), current);
}

bool CStdioFile::FillReadBuffer() {
  FlushWriteBuffer();
  if (m_readPos < m_readBuffer.size()) return true;
  m_readBuffer.resize(kReadChunk);
  m_readPos = 0;
  std::size_t done = 0;
  const int rc = kelmshore::detail::ReadNativeFile(m_hFile, m_readBuffer.data(), m_readBuffer.size(), done);
  // Shrunk before the throw, so a failed read leaves an empty buffer and not a chunk of filler
  // bytes.
  m_readBuffer.resize(rc == 0 ? done : 0);
  if (rc != 0) ThrowOsError(rc);
  return done > 0;
}

int CStdioFile::PeekByte() {
  if (!FillReadBuffer()) return -1;
  // The cast makes byte 0xFF come back as 255, distinct from the -1 for the end.
  return static_cast<unsigned char>(m_readBuffer[m_readPos]);
}

UINT CStdioFile::Read(void* buffer, UINT count) {
  auto* out = static_cast<char*>(buffer);
  UINT done = 0;
  while (done < count && FillReadBuffer()) {
    if (!m_bText) {
      const std::size_t n = std::min<std::size_t>(count - done, m_readBuffer.size() - m_readPos);
      std::memcpy(out + done, m_readBuffer.data() + m_readPos, n);
      m_readPos += n;
      done += static_cast<UINT>(n);
      continue;
    }
    // Text mode gives CR LF back as LF.
    const char c = m_readBuffer[m_readPos++];
    // m_readPos is already past the CR, so PeekByte may load the next chunk when the pair is split
    // across two. The LF is stored on the next turn; a CR without one is kept.
    if (c == '\r' && PeekByte() == '\n') continue;
    out[done++] = c;
  }
  return done;
}

void CStdioFile::Write(const void* buffer, UINT count) {
  if (!m_readBuffer.empty()) DropReadBuffer();
  if (m_bTornLine) {
    m_bTornLine = false;
    m_writeBuffer.append("\r\n", 2);
  }
  const auto* in = static_cast<const char*>(buffer);
  if (m_bText) {
    AppendAsText(m_writeBuffer, in, count);
  } else {
    m_writeBuffer.append(in, count);
  }
  if (m_writeBuffer.size() >= kWriteBufferLimit) FlushWriteBuffer();
}

void CStdioFile::WriteString(LPCTSTR text) {
  if (text != nullptr) Write(text, static_cast<UINT>(std::strlen(text)));
}

BOOL CStdioFile::ReadString(CString& line) {
  // CR, LF and CR LF each end a line and are not stored, in binary mode too: "a\r\n\r\nb" gives
  // "a", an empty line and "b".
  line.Empty();
  bool readAnything = false;
  while (FillReadBuffer()) {
    readAnything = true;
    const char* start = m_readBuffer.data() + m_readPos;
    const std::size_t available = m_readBuffer.size() - m_readPos;
    std::size_t n = 0;
    while (n < available && start[n] != '\r' && start[n] != '\n') ++n;
    line.Append(start, static_cast<int>(n));
    m_readPos += n;
    if (n == available) continue;
    const char terminator = m_readBuffer[m_readPos++];
    if (terminator == '\r' && PeekByte() == '\n') ++m_readPos;
    return TRUE;
  }
  return readAnything ? TRUE : FALSE;
}

LPTSTR CStdioFile::ReadString(LPTSTR buffer, UINT maxChars) {
  if (buffer == nullptr || maxChars == 0) return nullptr;
  UINT done = 0;
  // One place is kept for the terminator: with maxChars 4, "abcdef\n" comes as "abc", "def" and
  // "\n". A lone CR is stored and does not end the line, unlike in the other overload.
  while (done + 1 < maxChars) {
    const int c = PeekByte();
    if (c < 0) break;
    ++m_readPos;
    if (m_bText && c == '\r' && PeekByte() == '\n') continue;
    buffer[done++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[done] = '\0';
  return done == 0 ? nullptr : buffer;
}

void CStdioFile::Flush() {
  if (IsOpen()) FlushWriteBuffer();
}

void CStdioFile::Close() {
  if (!IsOpen()) return;
  int rc = WriteOutBuffer();
  ResetBuffers();
  const int closeRc = kelmshore::detail::CloseNativeFile(m_hFile);
  // Cleared before the throw, so the closed handle is not kept. A write error is reported ahead of
  // a close error.
  m_hFile = kelmshore::detail::kNoHandle;
  if (rc == 0) rc = closeRc;
  if (rc != 0) ThrowOsError(rc);
}

void CStdioFile::Abort() {
  ResetBuffers();
  CFile::Abort();
}

ULONGLONG CStdioFile::Seek(LONGLONG offset, UINT from) {
  // Waiting text belongs at the old position, and unread bytes are given back so that an offset
  // from current counts from where the caller is.
  FlushWriteBuffer();
  DropReadBuffer();
  // Lines are followed only while the file is written straight on.
  m_lineHead = 0;
  m_bTornLine = false;
  return CFile::Seek(offset, from);
}

ULONGLONG CStdioFile::GetPosition() const {
  const ULONGLONG native = CFile::GetPosition();
  // Native 16384 with 16284 unread gives 100; native 500 with 20 bytes waiting gives 520.
  return native + m_writeBuffer.size() - (m_readBuffer.size() - m_readPos);
}

ULONGLONG CStdioFile::GetLength() const {
  const ULONGLONG length = CFile::GetLength();
  const ULONGLONG position = GetPosition();
  return position > length ? position : length;
}

void CStdioFile::SetLength(ULONGLONG newLength) {
  // Written first, or the waiting text would go in after the change and could lengthen a file just
  // cut.
  FlushWriteBuffer();
  DropReadBuffer();
  m_lineHead = 0;
  m_bTornLine = false;
  CFile::SetLength(newLength);
}
