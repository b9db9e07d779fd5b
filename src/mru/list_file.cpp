#include "mru/list_file.h"

#include <kelmshore/platform/file.h>
#include <kelmshore/textlog/log_file.h>

#include "platform/file_replace.h"

#include <algorithm>
#include <vector>

namespace kelmshore::detail {
namespace {

// A line end inside a path would split its entry in two on the next read.
bool FitsOnOneLine(const CString& path) { return path.FindOneOf("\r\n") < 0; }

}  // namespace

ListState ReadListFile(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked) {
  CStdioFile file;
  const ListState state = ReadListFileHolding(name, maxEntries, entries, tooManyChecked, file);
  if (state == ListState::Read) file.Close();
  return state;
}

ListState ReadListFileHolding(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked,
                              CStdioFile& file) {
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
  CString line;
  while (static_cast<long>(lines.size()) < maxEntries && file.ReadString(line)) {
    line.TrimRight();
    if (line.IsEmpty()) continue;
    if (line[0] != '1' && line[0] != '0') line = "0" + line;
    if (line[0] == '1' && ++checked > mostChecked) line.SetAt(0, '0');
    lines.push_back(line);
  }
  // Sized once: growing would copy every entry made so far at each step.
  entries.SetSize(static_cast<INT_PTR>(lines.size()));
  for (std::size_t i = 0; i < lines.size(); ++i) entries[static_cast<INT_PTR>(i)] = CRecentModelEntry(lines[i]);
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
  // Let go first where an open file cannot be replaced; an exclusive opener
  // that comes in meanwhile then makes the replace fail, losing nothing.
  if (!kReplacesOpenTargets && current.IsOpen()) current.Close();
  ReplaceListFile(name, entries, maxEntries);
}

void ReplaceListFile(const CString& name, const EntryArray& entries, long maxEntries) {
  if (name.IsEmpty()) return;
  AtomicReplacement replacement(name.GetStdString(), Durability::PowerLoss);
  if (replacement.Create() != 0 || replacement.CloseHandle() != 0) return;
  CLogFile out;
  if (!out.OpenFile(CString(replacement.TempPath()))) return;
  long written = 0;
  for (INT_PTR i = 0; i < entries.GetSize() && written < maxEntries; ++i) {
    const CRecentModelEntry& entry = entries[i];
    if (!FitsOnOneLine(entry.m_strPath)) continue;
    out.WriteString((entry.m_bChecked ? "1" : "0") + entry.m_strPath);
    ++written;
  }
  out.CloseFile();
  // Past the writes, a failed sync or rename is a write error like theirs:
  // the caller must learn that the new list may not have been kept.
  if (const int rc = replacement.Commit(); rc != 0) AfxThrowFileException(FileCauseFromOsError(rc), rc, name);
}

CString ListLockName(const CString& name) { return name + ".lock"; }

}  // namespace kelmshore::detail
