#include "mru/list_file.h"

#include <kelmshore/platform/file.h>

#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/trim_space.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kelmshore::detail {
namespace {

// A line end inside a path would split its entry in two on the next read.
// CR and LF are never the trail byte of a multibyte character, so a byte
// search finds exactly the characters.
bool FitsOnOneLine(std::string_view path) {
  return path.find('\n') == std::string_view::npos && path.find('\r') == std::string_view::npos;
}

// The save's lines, gathered on the stack and written through the
// temporary file's own handle in pieces of at most 16 KiB, as the buffered
// text file did, so that a long list is never held twice in memory.
class PieceWriter {
 public:
  explicit PieceWriter(AtomicReplacement& file) : m_file(file) {}

  // 0 or the OS error of a write.
  int AppendLine(char flag, std::string_view path) {
    const std::size_t size = path.size() + 3;
    if (size > sizeof m_buffer - m_used) {
      if (const int rc = Flush(); rc != 0) return rc;
      if (size > sizeof m_buffer) return WriteLongLine(flag, path);
    }
    char* out = m_buffer + m_used;
    out[0] = flag;
    std::memcpy(out + 1, path.data(), path.size());
    std::memcpy(out + 1 + path.size(), "\r\n", 2);
    m_used += size;
    return 0;
  }

  int Flush() {
    const std::size_t used = m_used;
    m_used = 0;
    return used == 0 ? 0 : m_file.Write(m_buffer, used);
  }

 private:
  // A line longer than the buffer goes out in its three parts.
  int WriteLongLine(char flag, std::string_view path) {
    if (const int rc = m_file.Write(&flag, 1); rc != 0) return rc;
    if (const int rc = m_file.Write(path.data(), path.size()); rc != 0) return rc;
    return m_file.Write("\r\n", 2);
  }

  AtomicReplacement& m_file;
  char m_buffer[16 * 1024];
  std::size_t m_used = 0;
};

// The list's lines, read through the plain handle in pieces: a line ends at
// CR, LF or CR LF, and the last one needs no end. The text file's reader
// takes its lines the same way, but pays a heap buffer and a call per byte
// of look-ahead for them. Reads stop at kMaxListBytes, and lines past
// kMaxListLineBytes are passed over, so neither time nor memory grows with
// what the file holds.
class LineReader {
 public:
  explicit LineReader(CFile& file) : m_file(file) {}

  // The next line, valid until the next call; false at the end of what is
  // read. A line within one piece is seen where it lies; only one that
  // spans pieces is gathered in a string of its own.
  bool Next(std::string_view& line) {
    m_spanning.clear();
    bool any = false;
    bool tooLong = false;
    for (;;) {
      if (m_pos == m_size && !Fill()) {
        // A line cut off by the cap is not whole, and not read.
        line = m_spanning;
        return any && !tooLong && !m_cut;
      }
      if (m_lfEndsLine) {
        // The LF of a CR LF whose CR ended the previous line.
        m_lfEndsLine = false;
        if (m_buffer[m_pos] == '\n') {
          ++m_pos;
          continue;
        }
      }
      const std::size_t end = NextLineEnd();
      const std::string_view piece(m_buffer + m_pos, end - m_pos);
      m_pos = end;
      if (any || end == m_size) {
        // Gathered up to the cap; past it the line is only run through.
        tooLong = tooLong || m_spanning.size() + piece.size() > kMaxListLineBytes;
        if (!tooLong) m_spanning.append(piece);
        any = true;
        if (end == m_size) continue;
      }
      m_lfEndsLine = m_buffer[end] == '\r';
      ++m_pos;
      if (tooLong) {
        m_spanning.clear();
        any = tooLong = false;
        continue;
      }
      line = any ? std::string_view(m_spanning) : piece;
      return true;
    }
  }

 private:
  // A piece is never longer than a line may be, so a line within one needs no check.
  static constexpr std::size_t kPiece = 16 * 1024;
  static_assert(kPiece <= kMaxListLineBytes);

  // Reads up to one byte past the cap, to learn whether the file goes on.
  bool Fill() {
    m_pos = 0;
    m_size = 0;
    if (m_cut) return false;
    m_size = m_file.Read(m_buffer, static_cast<UINT>(std::min(kPiece, kMaxListBytes + 1 - m_taken)));
    m_taken += m_size;
    if (m_taken > kMaxListBytes) {
      m_cut = true;
      m_size -= m_taken - kMaxListBytes;
    }
    m_nextCr = Find('\r');
    m_nextLf = Find('\n');
    return m_size > 0;
  }

  // Where the piece holds the next CR or LF (m_size: nowhere). Each search
  // runs ahead to the next of its kind, so a file of LF lines is not
  // searched to its end for a CR at every line.
  std::size_t NextLineEnd() {
    if (m_nextCr < m_pos) m_nextCr = Find('\r');
    if (m_nextLf < m_pos) m_nextLf = Find('\n');
    return std::min(m_nextCr, m_nextLf);
  }

  std::size_t Find(char c) const {
    const void* at = std::memchr(m_buffer + m_pos, c, m_size - m_pos);
    return at != nullptr ? static_cast<std::size_t>(static_cast<const char*>(at) - m_buffer) : m_size;
  }

  CFile& m_file;
  char m_buffer[kPiece];
  std::size_t m_pos = 0;
  std::size_t m_size = 0;
  std::size_t m_nextCr = 0;
  std::size_t m_nextLf = 0;
  std::size_t m_taken = 0;  // bytes read from the file
  bool m_cut = false;       // the file goes on past the cap
  bool m_lfEndsLine = false;
  std::string m_spanning;
};

// Comparisons of paths stop at a zero byte, as those of C strings do.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Whether path matches wanted (already cut at its zero byte) as
// CString::CompareNoCase compares them. Identical bytes need no folding, so
// the comparison starts where they first differ, backed up to just after a
// byte below '0': such a byte is a character of its own in every code page
// (not even GB18030 takes one as a trail byte), so the characters before it
// are the same in both. Paths of one folder mostly differ only past it.
bool SamePath(std::string_view path, std::string_view wanted) {
  path = UpToZero(path);
  const std::size_t shorter = std::min(path.size(), wanted.size());
  std::size_t start = 0;
  while (start + 8 <= shorter && std::memcmp(path.data() + start, wanted.data() + start, 8) == 0) start += 8;
  while (start < shorter && path[start] == wanted[start]) ++start;
  if (start == path.size() && start == wanted.size()) return true;
  while (start > 0 && static_cast<unsigned char>(path[start - 1]) >= '0') --start;
  return CompareNoCase(path.substr(start), wanted.substr(start)) == 0;
}

}  // namespace

std::string_view ListLines::Path(INT_PTR i) const {
  const Line& line = m_lines[static_cast<std::size_t>(i)];
  return std::string_view(m_paths).substr(line.offset, line.length);
}

void ListLines::InsertAt(INT_PTR at, bool checked, std::string_view path) {
  if (!FitsOnOneLine(path) || path.size() >= kMaxListLineBytes) return;
  m_lines.insert(m_lines.begin() + at, Line{m_paths.size(), path.size(), checked});
  m_paths.append(path);
}

void ListLines::AddRead(bool checked, std::string_view path) {
  m_lines.push_back(Line{m_paths.size(), path.size(), checked});
  m_paths.append(path);
}

void ListLines::RemoveAll() {
  m_paths.clear();
  m_lines.clear();
}

INT_PTR ListLines::Find(std::string_view path) const {
  const std::string_view wanted = UpToZero(path);
  for (INT_PTR i = 0; i < GetCount(); ++i) {
    if (SamePath(Path(i), wanted)) return i;
  }
  return -1;
}

ListState ReadListFileHolding(const CString& name, long maxEntries, ListLines& lines, bool& tooManyChecked,
                              CFile& file) {
  lines.RemoveAll();
  tooManyChecked = false;
  CFileException error;
  if (name.IsEmpty() || !file.Open(name, CFile::modeRead | CFile::shareDenyNone, &error)) {
    return error.m_cause == CFileException::fileNotFound ? ListState::Missing : ListState::Unreadable;
  }
  // The open does not block on a FIFO; nothing but a regular file is read,
  // so no device or pipe is waited on or read without end.
  if (!IsRegularNativeFile(file.m_hFile)) {
    file.Abort();
    return ListState::Unreadable;
  }
  // A limit below zero holds nothing, so nothing is demoted either.
  const long mostChecked = std::max(maxEntries, 0L) / 2;
  long checked = 0;
  // Room for a list of the usual size at once; a larger one grows as read.
  lines.m_lines.reserve(static_cast<std::size_t>(std::clamp(maxEntries, 0L, 64L)));
  lines.m_paths.reserve(4096);
  LineReader reader(file);
  for (std::string_view text; lines.GetCount() < maxEntries && reader.Next(text);) {
    // The flag is never white space, so trimming the path alone trims the
    // line; a line without a flag is all path, and unchecked.
    const char flag = text.empty() ? '\0' : text.front();
    const bool flagged = flag == '1' || flag == '0';
    if (flagged) text.remove_prefix(1);
    text = TrimRightSpace(text);
    if (!flagged && text.empty()) continue;
    lines.AddRead(flag == '1' && ++checked <= mostChecked, text);
  }
  tooManyChecked = checked > mostChecked;
  return ListState::Read;
}

ListState ReadListFile(const CString& name, long maxEntries, ListLines& lines, bool& tooManyChecked) {
  CFile file;
  const ListState state = ReadListFileHolding(name, maxEntries, lines, tooManyChecked, file);
  if (state == ListState::Read) file.Close();
  return state;
}

ListState ReadListFile(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked) {
  entries.RemoveAll();
  ListLines lines;
  const ListState state = ReadListFile(name, maxEntries, lines, tooManyChecked);
  // Sized once: growing would copy every entry made so far at each step.
  entries.SetSize(lines.GetCount());
  for (INT_PTR i = 0; i < lines.GetCount(); ++i) {
    const std::string_view path = lines.Path(i);
    std::string line;
    line.reserve(path.size() + 1);
    line += lines.IsChecked(i) ? '1' : '0';
    line += path;
    entries[i] = CRecentModelEntry(CString(std::move(line)));
  }
  return state;
}

void WriteListFile(const CString& name, const ListLines& lines, long maxEntries) {
  if (name.IsEmpty()) return;
  // The rename would pass over an exclusive holder's lock, so honour it
  // here; the shared open is kept until the new list is in place.
  CFile current;
  CFileException error;
  if (!current.Open(name, CFile::modeRead | CFile::shareDenyNone, &error) &&
      error.m_cause == CFileException::sharingViolation) {
    return;
  }
  ReplaceListFile(name, lines, maxEntries, current);
}

void WriteListFile(const CString& name, const EntryArray& entries, long maxEntries) {
  ListLines lines;
  for (INT_PTR i = 0; i < entries.GetSize() && lines.GetCount() < maxEntries; ++i) {
    lines.Add(entries[i].m_bChecked, entries[i].m_strPath.GetStdString());
  }
  WriteListFile(name, lines, maxEntries);
}

void ReplaceListFile(const CString& name, const ListLines& lines, long maxEntries, CFile& guard) {
  if (name.IsEmpty()) return;
  // Where the folder refuses a temporary file, the list is rewritten in
  // place, as a plain rewrite would: better than the entry lost.
  AtomicReplacement replacement(name.GetStdString(), Durability::PowerLoss, WhenNoTemporary::RewriteInPlace);
  if (replacement.Create() != 0) return;
  // A failed write, sync or rename reaches the caller, who must learn that
  // the new list may not have been kept; the old one is still in place
  // (but for a rewrite in place, which it leaves cut short).
  const auto check = [&](int rc) {
    if (rc != 0) AfxThrowFileException(FileCauseFromOsError(rc), rc, name);
  };
  // The lines go through the temporary file's own handle: opening it again
  // as a text file would cost an open, a lock, a truncation and a close.
  PieceWriter writer(replacement);
  for (INT_PTR i = 0; i < lines.GetCount() && i < maxEntries; ++i) {
    check(writer.AppendLine(lines.IsChecked(i) ? '1' : '0', lines.Path(i)));
  }
  check(writer.Flush());
  // Windows refuses to rename over a file anyone holds open, our own read included.
  if (kReplaceNeedsTargetClosed) guard.Abort();
  check(replacement.Commit());
}

CString ListLockName(const CString& name) { return name + ".lock"; }

}  // namespace kelmshore::detail
