// Reading and writing the recent models list file: one entry line per line,
// each ending in CR LF. The reader also takes CR or LF alone, blank lines,
// trailing white space and lines without a flag.
#pragma once

#include <kelmshore/mru/recent_model_entry.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/file.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelmshore::detail {

using EntryArray = CArray<CRecentModelEntry, CRecentModelEntry>;

enum class ListState {
  Read,
  Missing,     // no such file: an empty list
  Unreadable,  // the file exists but cannot be opened (held, no permission)
};

// The list as its file holds it: a check mark and a path per line, and
// nothing of the rest of an entry. Changes and look-ups work on it, so that
// they make no entry and no string per line; the paths lie end to end in
// one string.
class ListLines {
 public:
  INT_PTR GetCount() const { return static_cast<INT_PTR>(m_lines.size()); }
  std::string_view Path(INT_PTR i) const;
  bool IsChecked(INT_PTR i) const { return m_lines[static_cast<std::size_t>(i)].checked; }

  // A path holding a line end is left out: it would split its line in two
  // on the next read. So is one too long for the reader to take back.
  void InsertAt(INT_PTR at, bool checked, std::string_view path);
  void Add(bool checked, std::string_view path) { InsertAt(GetCount(), checked, path); }
  void RemoveAt(INT_PTR at) { m_lines.erase(m_lines.begin() + at); }
  void RemoveAll();
  // The first line whose path matches, as CString::CompareNoCase compares; -1 when none.
  INT_PTR Find(std::string_view path) const;

 private:
  friend ListState ReadListFileHolding(const CString& name, long maxEntries, ListLines& lines, bool& tooManyChecked,
                                       CFile& file);
  // For a line of the file, which a line end cannot be in.
  void AddRead(bool checked, std::string_view path);

  struct Line {
    std::size_t offset;
    std::size_t length;
    bool checked;
  };
  std::string m_paths;
  std::vector<Line> m_lines;
};

// The reader's bounds, so that whatever lies at the list's name is read in
// bounded time and memory. A list of 40 paths is a few KiB; a line (flag and
// path) holds the longest Windows path in a double-byte code page.
inline constexpr std::size_t kMaxListBytes = 1024 * 1024;
inline constexpr std::size_t kMaxListLineBytes = 64 * 1024;

// Fills lines (emptied first) from the first maxEntries non-empty lines.
// Checked lines past half of maxEntries load unchecked; tooManyChecked tells
// whether there were any. Only a regular file is read (anything else is
// Unreadable, and left as it is by the save), and only its first
// kMaxListBytes: a line that does not end within them is not read, nor is a
// line longer than kMaxListLineBytes, which is skipped as malformed. A read
// error after the open throws CFileException*.
// When Read, the file is left open in file for the caller's save: the
// shared open of the read then stands guard until the new list is in
// place, and ReplaceListFile needs no open of its own to check.
ListState ReadListFileHolding(const CString& name, long maxEntries, ListLines& lines, bool& tooManyChecked,
                              CFile& file);
ListState ReadListFile(const CString& name, long maxEntries, ListLines& lines, bool& tooManyChecked);
// The same as whole entries.
ListState ReadListFile(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked);

// Replaces the file with the first maxEntries lines, through a temporary
// file renamed over it, or in place where the folder refuses a temporary
// file. Leaves the file as it is when neither can be written or another
// opener holds the file exclusively. A write,
// sync or rename error throws CFileException*, the file intact (but for a
// failed sync of the folder after the rename).
void WriteListFile(const CString& name, const ListLines& lines, long maxEntries);
void WriteListFile(const CString& name, const EntryArray& entries, long maxEntries);
// WriteListFile for a caller whose shared open of the file, held from its
// read in guard, has already ruled out an exclusive holder. The guard is
// closed before the rename where the system refuses to rename over it.
void ReplaceListFile(const CString& name, const ListLines& lines, long maxEntries, CFile& guard);

// Updates hold the lock of this file beside the list across their read,
// change and save; past the wait they go on without it.
CString ListLockName(const CString& name);
inline constexpr std::chrono::milliseconds kListLockWait{2000};

// UpdateMRUList on the list file name, with the lock waited for at most lockWait.
void UpdateListFile(const CString& name, long maxEntries, const CString& line, std::chrono::milliseconds lockWait);

}  // namespace kelmshore::detail
