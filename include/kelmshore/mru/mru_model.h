// CMRUModel: the list of most recently used models, kept in a text file in
// the product's folder under the user's application data. Every operation
// reads the file afresh; every change rewrites it whole. Checked models stay
// above unchecked ones, and at most half of the list's size loads checked.
//
// A change replaces the file atomically, and an update holds a lock across
// its read, change and save, so programs recording models at the same time
// lose none of them. The lock is the user's alone; an update that cannot
// have it within 2 seconds goes on without it. A list that exists but cannot
// be read (another program holds it, or it is no regular file) is left as it
// is. Only the first MiB of the file is read, and lines longer than 64 KiB
// are skipped as malformed.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/mru/recent_model_entry.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>

class KELMSHORE_API CMRUModel {
 public:
  CMRUModel();  // the product's own list, at most 40 entries
  CMRUModel(const CMRUModel& other);
  virtual ~CMRUModel();
  CMRUModel& operator=(const CMRUModel& other);

  // listKind 0: "veltranex.mru"; any other value: "lindqvart.mru".
  void SetParameters(int listKind, long maxEntries);
  // The full name of the list file; empty when the folder cannot be found.
  CString GetFileName();

  // Replaces the array's content with the file's entries (an unreadable file
  // gives none). Non-zero when the file held more checked entries than half
  // of the limit: the later ones load unchecked.
  int LoadFile(CArray<CRecentModelEntry, CRecentModelEntry>& entries);
  // Writes the first entries of the array, up to the limit, as the new list.
  void SaveFile(CArray<CRecentModelEntry, CRecentModelEntry>& entries);

  // The array operations take an entry line: "1" or "0", then the path.
  // Paths match whole, ignoring case.
  void RemoveFromList(CString line, CArray<CRecentModelEntry, CRecentModelEntry>& entries);
  // Moves or inserts the entry to the top of its section: a checked one at
  // the top, an unchecked one below the leading checked entries. Another
  // flag only removes the path.
  void ReorderMRUList(CString line, CArray<CRecentModelEntry, CRecentModelEntry>& entries);

  // The same on the file: load, change, save.
  void UpdateMRUList(CString line);
  void RemoveFromMRUList(CString line);
  bool IsPresentAndCheckedInMRUList(CString line);

 protected:
  int m_nListKind;     // 0 the product's list, any other value the companion's
  long m_nMaxEntries;  // the most entries read and written back
};
