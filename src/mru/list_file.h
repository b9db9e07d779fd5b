// Reading and writing the recent models list file: one entry line per line,
// each ending in CR LF. The reader also takes CR or LF alone, blank lines,
// trailing white space and lines without a flag.
#pragma once

#include <kelmshore/mru/recent_model_entry.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/file.h>

#include <chrono>

namespace kelmshore::detail {

using EntryArray = CArray<CRecentModelEntry, CRecentModelEntry>;

enum class ListState {
  Read,
  Missing,     // no such file: an empty list
  Unreadable,  // the file exists but cannot be opened (held, no permission)
};

// What a read fills in of each entry: all of it, for callers that see the
// entries, or only the path and the check mark, which are all that finding,
// reordering and saving look at.
enum class EntryParts { Whole, PathAndMark };

// Fills entries (emptied first) from the first maxEntries non-empty lines.
// Checked lines past half of maxEntries load unchecked; tooManyChecked tells
// whether there were any. A read error after the open throws CFileException*.
ListState ReadListFile(const CString& name, long maxEntries, EntryArray& entries, bool& tooManyChecked,
                       EntryParts parts = EntryParts::Whole);

// The same, leaving the file open in file (when Read) for the caller's
// save: the shared open of the read then stands guard until the new list
// is in place, and ReplaceListFile needs no open of its own to check.
ListState ReadListFileHolding(const CString& name, long maxEntries, EntryParts parts, EntryArray& entries,
                              bool& tooManyChecked, CFile& file);

// Replaces the file with the first maxEntries entries that a line can hold,
// through a temporary file renamed over it. Leaves the file as it is when
// the temporary file cannot be written or another opener holds the file
// exclusively. A write, sync or rename error throws CFileException*, the
// file intact (but for a failed sync of the folder after the rename).
void WriteListFile(const CString& name, const EntryArray& entries, long maxEntries);
// WriteListFile for a caller whose shared open of the file, held from its
// read in guard, has already ruled out an exclusive holder. The guard is
// closed before the rename where the system refuses to rename over it.
void ReplaceListFile(const CString& name, const EntryArray& entries, long maxEntries, CFile& guard);

// Updates hold the lock of this file beside the list across their read,
// change and save; past the wait they leave the list as it is.
CString ListLockName(const CString& name);
inline constexpr std::chrono::milliseconds kListLockWait{2000};

}  // namespace kelmshore::detail
