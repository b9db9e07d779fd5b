// CRecentModelEntry: one model of the recent models list, built from an entry
// line (a flag, "1" for checked, followed directly by the model's path), with
// the parts of the path a program shows. Positions and lengths count bytes.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>

class KELMSHORE_API CRecentModelEntry {
 public:
  CRecentModelEntry();  // empty and unchecked
  // From an entry line. The folder, title, file name and model name are
  // filled only when the path holds both a separator and a dot.
  CRecentModelEntry(CString line);
  // Moving copies: the source keeps its values.
  CRecentModelEntry(const CRecentModelEntry& other);
  CRecentModelEntry(CRecentModelEntry&& other);
  ~CRecentModelEntry();
  CRecentModelEntry& operator=(const CRecentModelEntry& other);
  CRecentModelEntry& operator=(CRecentModelEntry&& other);

  // The display form of a path: at most 100 bytes where the path allows,
  // keeping the file name whole and dropping folders from the end, with
  // "/..." in their place.
  CString TruncatePath(CString path);
  // m_strModelName = TruncatePath(m_strPath).
  void UpdateModelName();

  CString m_strFolder;     // the path up to its last separator
  CString m_strTitle;      // between the last separator and the last dot
  CString m_strModelName;  // the display form of the path
  CString m_strPath;       // the path as the entry line gave it
  CString m_strFileName;   // after the last separator
  bool m_bChecked;
};
