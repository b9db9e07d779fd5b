#include "mru/list_file.h"

#include <kelmshore/platform/file.h>

#include "platform/file_replace.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kelmshore::detail {
namespace {

// A line end inside a path would split its entry in two on the next read.
// CR and LF are never the trail byte of a multibyte character, so a byte
// search finds exactly the characters.
bool FitsOnOneLine(const CString& path) {
  const std::string& bytes = path.GetStdString();
  return bytes.find('\n') == std::string::npos && bytes.find('\r') == std::string::npos;
}

// The save writes the lines in pieces of this size, as the buffered text
// file did, so that a long list is never held twice in memory at once.
constexpr std::size_t kWriteChunk = 16 * 1024;

// The list's lines, read through the plain handle in pieces: a line ends at
// CR, LF or CR LF, and the last one needs no end. The text file's reader
// takes its lines the same way, but pays a heap buffer and a call per byte
// of look-ahead for them.
class LineReader {
 public:
  explicit LineReader(CFile& file) : m_file(file) {}

  // Appends the next line to line; false at the end of the file.
  bool Next(std::string& line) {
    bool any = false;
    for (;;) {
      if (m_pos == m_size && !Fill()) return any;
      const char* begin = m_buffer + m_pos;
      const std::size_t available = m_size - m_pos;
      if (m_lfEndsLine) {
        // The LF of a CR LF whose CR ended the previous piece.
        m_lfEndsLine = false;
        if (*begin == '\n') {
          ++m_pos;
          continue;
        }
      }
      any = true;
      std::size_t n = 0;
      while (n < available && begin[n] != '\r' && begin[n] != '\n') ++n;
      line.append(begin, n);
      m_pos += n;
      if (n == available) continue;
      m_lfEndsLine = begin[n] == '\r';
      ++m_pos;
      return true;
    }
  }

 private:
  bool Fill() {
    m_pos = 0;
    m_size = m_file.Read(m_buffer, static_cast<UINT>(sizeof m_buffer));
    return m_size > 0;
  }

  CFile& m_file;
  char m_buffer[16 * 1024];
  std::size_t m_pos = 0;
  std::size_t m_size = 0;
  bool m_lfEndsLine = false;
};

}  // namespace

ListState ReadListFile(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked,
                       EntryParts parts) {
  CFile file;
  const ListState state = ReadListFileHolding(name, maxEntries, parts, entries, tooManyChecked, file);
  if (state == ListState::Read) file.Close();
  return state;
}

ListState ReadListFileHolding(const CString& name, long maxEntries, EntryParts parts, EntryArray& entries,
                              bool& tooManyChecked, CFile& file) {
  entries.RemoveAll();
  tooManyChecked = false;
  CFileException error;
  if (name.IsEmpty() || !file.Open(name, CFile::modeRead | CFile::shareDenyNone, &error)) {
    return error.m_cause == CFileException::fileNotFound ? ListState::Missing : ListState::Unreadable;
  }
  // A limit below zero holds nothing, so nothing is demoted either.
  const long mostChecked = std::max(maxEntries, 0L) / 2;
  long checked = 0;
  std::vector<CString> lines;
  // Room for a list of the usual size at once; a larger limit grows as read.
  lines.reserve(static_cast<std::size_t>(std::clamp(maxEntries, 0L, 64L)));
  LineReader reader(file);
  for (std::string bytes; static_cast<long>(lines.size()) < maxEntries && reader.Next(bytes); bytes.clear()) {
    CString line(std::move(bytes));
    line.TrimRight();
    if (line.IsEmpty()) continue;
    const char flag = line.GetString()[0];
    if (flag != '1' && flag != '0') line = "0" + line;
    if (flag == '1' && ++checked > mostChecked) line.SetAt(0, '0');
    lines.push_back(std::move(line));
  }
  // Sized once: growing would copy every entry made so far at each step.
  entries.SetSize(static_cast<INT_PTR>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CRecentModelEntry& entry = entries[static_cast<INT_PTR>(i)];
    if (parts == EntryParts::Whole) {
      entry = CRecentModelEntry(lines[i]);
      continue;
    }
    // What the entry line constructor sets of these two, without its copies.
    entry.m_bChecked = lines[i].GetString()[0] == '1';
    entry.m_strPath = std::move(lines[i]);
    entry.m_strPath.Delete(0);
  }
  tooManyChecked = checked > mostChecked;
  return ListState::Read;
}

void WriteListFile(const CString& name, const EntryArray& entries, long maxEntries) {
  if (name.IsEmpty()) return;
  // The rename would pass over an exclusive holder's lock, so honour it
  // here; the shared open is kept until the new list is in place.
  CFile current;
  CFileException error;
  if (!current.Open(name, CFile::modeRead | CFile::shareDenyNone, &error) &&
      error.m_cause == CFileException::sharingViolation) {
    return;
  }
  ReplaceListFile(name, entries, maxEntries, current);
}

void ReplaceListFile(const CString& name, const EntryArray& entries, long maxEntries, CFile& guard) {
  if (name.IsEmpty()) return;
  AtomicReplacement replacement(name.GetStdString(), Durability::PowerLoss);
  if (replacement.Create() != 0) return;
  // A failed write, sync or rename reaches the caller, who must learn that
  // the new list may not have been kept; the old one is still in place.
  const auto check = [&](int rc) {
    if (rc != 0) AfxThrowFileException(FileCauseFromOsError(rc), rc, name);
  };
  // The lines go through the temporary file's own handle: opening it again
  // as a text file would cost an open, a lock, a truncation and a close.
  std::string text;
  text.reserve(kWriteChunk);
  long written = 0;
  for (INT_PTR i = 0; i < entries.GetSize() && written < maxEntries; ++i) {
    const CRecentModelEntry& entry = entries[i];
    if (!FitsOnOneLine(entry.m_strPath)) continue;
    text += entry.m_bChecked ? '1' : '0';
    text += entry.m_strPath.GetStdString();
    text += "\r\n";
    ++written;
    if (text.size() >= kWriteChunk) {
      check(replacement.Write(text.data(), text.size()));
      text.clear();
    }
  }
  if (!text.empty()) check(replacement.Write(text.data(), text.size()));
  // Windows refuses to rename over a file anyone holds open, our own read included.
  if (kReplaceNeedsTargetClosed) guard.Abort();
  check(replacement.Commit());
}

CString ListLockName(const CString& name) { return name + ".lock"; }

}  // namespace kelmshore::detail
