#include <kelmshore/mru/mru_model.h>

#include <kelmshore/frame/folders.h>

#include "mru/list_file.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/os_errors.h"
#include "platform/path.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

namespace {

using kelmshore::detail::EntryArray;
using kelmshore::detail::FileLock;
using kelmshore::detail::ListLines;
using kelmshore::detail::ListState;
using kelmshore::detail::ReadListFile;
using kelmshore::detail::WriteListFile;

// The array's first entry whose path is the entry line's path; -1 when none.
INT_PTR FindPath(const CString& line, const EntryArray& entries) {
  const char* path = line.GetLength() > 0 ? line.GetString() + 1 : "";
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    if (entries[i].m_strPath.CompareNoCase(path) == 0) return i;
  }
  return -1;
}

// Entries copy when moved, as callers expect of them; inside an array that
// is being rearranged their strings can move instead.
void MoveEntry(CRecentModelEntry& to, CRecentModelEntry& from) {
  to.m_strFolder = std::move(from.m_strFolder);
  to.m_strTitle = std::move(from.m_strTitle);
  to.m_strModelName = std::move(from.m_strModelName);
  to.m_strPath = std::move(from.m_strPath);
  to.m_strFileName = std::move(from.m_strFileName);
  to.m_bChecked = from.m_bChecked;
}

void RemoveEntry(EntryArray& entries, INT_PTR at) {
  const INT_PTR last = entries.GetSize() - 1;
  for (INT_PTR i = at; i < last; ++i) MoveEntry(entries[i], entries[i + 1]);
  entries.SetSize(last);
}

void RemovePath(const CString& line, EntryArray& entries) {
  const INT_PTR at = FindPath(line, entries);
  if (at >= 0) RemoveEntry(entries, at);
}

void Reorder(const CString& line, EntryArray& entries) {
  INT_PTR from = FindPath(line, entries);
  const char flag = line.GetAt(0);
  if (flag != '1' && flag != '0') {
    if (from >= 0) RemoveEntry(entries, from);
    return;
  }
  // The new place, counted as if the old one were already gone.
  INT_PTR to = 0;
  for (INT_PTR i = 0; flag == '0' && i < entries.GetSize(); ++i) {
    if (i == from) continue;
    if (!entries[i].m_bChecked) break;
    ++to;
  }
  CRecentModelEntry entry(line);
  // A new entry comes in at a new last place. Removing and inserting would
  // shift everything behind both places; only the entries between them move.
  if (from < 0) {
    from = entries.GetSize();
    entries.SetSize(from + 1);
  }
  for (INT_PTR i = from; i > to; --i) MoveEntry(entries[i], entries[i - 1]);
  for (INT_PTR i = from; i < to; ++i) MoveEntry(entries[i], entries[i + 1]);
  MoveEntry(entries[to], entry);
}

// The entry line's path, as CRecentModelEntry takes it from the line.
std::string_view PathOf(const CString& line) {
  std::string_view path = line.GetStdString();
  path.remove_prefix(path.empty() ? 0 : 1);
  return path;
}

// RemoveFromList and ReorderMRUList on the lines of the file, for the
// changes of the file, which never show their entries to anyone.
void RemovePath(const CString& line, ListLines& lines) {
  const INT_PTR at = lines.Find(PathOf(line));
  if (at >= 0) lines.RemoveAt(at);
}

void Reorder(const CString& line, ListLines& lines) {
  RemovePath(line, lines);
  const char flag = line.GetAt(0);
  if (flag != '1' && flag != '0') return;
  INT_PTR to = 0;
  while (flag == '0' && to < lines.GetCount() && lines.IsChecked(to)) ++to;
  lines.InsertAt(to, flag == '1', PathOf(line));
}

// Every change of the list holds its lock where it can, so that changes
// from several programs queue instead of overwriting each other. A lock
// file that is not this user's is passed over for one that is; a change
// that cannot have the lock in time goes on without it, since dropping the
// caller's change would lose it without a word.
void LockList(const CString& name, std::chrono::milliseconds wait, FileLock& lock) {
  if (name.IsEmpty()) return;
  const std::string lockName = kelmshore::detail::ListLockName(name).GetStdString();
  if (lock.Acquire(lockName, wait) == kelmshore::detail::kErrorNotOwnLockFile) {
    lock.Acquire(kelmshore::detail::UserLockFileName(lockName), wait);
  }
}

// Read, change and save. A list that exists but cannot be read leaves the
// file as it is: saving the empty list read would wipe it.
template <typename Change>
void ChangeListFile(const CString& name, long maxEntries, std::chrono::milliseconds lockWait, Change change) {
  FileLock lock;
  LockList(name, lockWait, lock);
  ListLines lines;
  bool tooManyChecked = false;
  CFile held;
  const ListState state = kelmshore::detail::ReadListFileHolding(name, maxEntries, lines, tooManyChecked, held);
  if (state == ListState::Unreadable) return;
  change(lines);
  if (state == ListState::Read) {
    kelmshore::detail::ReplaceListFile(name, lines, maxEntries, held);
  } else {
    WriteListFile(name, lines, maxEntries);
  }
}

}  // namespace

void kelmshore::detail::UpdateListFile(const CString& name, long maxEntries, const CString& line,
                                       std::chrono::milliseconds lockWait) {
  ChangeListFile(name, maxEntries, lockWait, [&](ListLines& lines) { Reorder(line, lines); });
}

CMRUModel::CMRUModel() : m_nListKind(0), m_nMaxEntries(40) {}
CMRUModel::CMRUModel(const CMRUModel& other) = default;
CMRUModel::~CMRUModel() = default;
CMRUModel& CMRUModel::operator=(const CMRUModel& other) = default;

void CMRUModel::SetParameters(int listKind, long maxEntries) {
  m_nListKind = listKind;
  m_nMaxEntries = maxEntries;
}

CString CMRUModel::GetFileName() {
  char folder[MAX_PATH] = {};
  // Without the product folder there is no list: never one at the root.
  if (GetAppDataPath(folder) < 0) return CString();
  // The folder ends in a separator already; the doubled one is harmless.
  std::string name(folder);
  name += kelmshore::detail::kPathSeparator;
  name += m_nListKind == 0 ? "veltranex.mru" : "lindqvart.mru";
  return CString(std::move(name));
}

int CMRUModel::LoadFile(CArray<CRecentModelEntry, CRecentModelEntry>& entries) {
  bool tooManyChecked = false;
  ReadListFile(GetFileName(), m_nMaxEntries, entries, tooManyChecked);
  return tooManyChecked ? 1 : 0;
}

void CMRUModel::SaveFile(CArray<CRecentModelEntry, CRecentModelEntry>& entries) {
  const CString name = GetFileName();
  FileLock lock;
  LockList(name, kelmshore::detail::kListLockWait, lock);
  WriteListFile(name, entries, m_nMaxEntries);
}

void CMRUModel::RemoveFromList(CString line, CArray<CRecentModelEntry, CRecentModelEntry>& entries) {
  RemovePath(line, entries);
}

void CMRUModel::ReorderMRUList(CString line, CArray<CRecentModelEntry, CRecentModelEntry>& entries) {
  Reorder(line, entries);
}

void CMRUModel::UpdateMRUList(CString line) {
  kelmshore::detail::UpdateListFile(GetFileName(), m_nMaxEntries, line, kelmshore::detail::kListLockWait);
}

void CMRUModel::RemoveFromMRUList(CString line) {
  ChangeListFile(GetFileName(), m_nMaxEntries, kelmshore::detail::kListLockWait,
                 [&](ListLines& lines) { RemovePath(line, lines); });
}

bool CMRUModel::IsPresentAndCheckedInMRUList(CString line) {
  ListLines lines;
  bool tooManyChecked = false;
  ReadListFile(GetFileName(), m_nMaxEntries, lines, tooManyChecked);
  const INT_PTR at = lines.Find(PathOf(line));
  return at >= 0 && lines.IsChecked(at);
}
