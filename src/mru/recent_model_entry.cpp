/*
 * Splits one stored line, a flag character followed by a path, into folder, title, file name and a
 * shortened name for display. The line constructor does the splitting, then UpdateModelName passes
 * the path through TruncatePath. A path with no separator or no dot keeps just the path and the
 * flag.
 */
#include <kelmshore/mru/recent_model_entry.h>

#include "platform/codepage.h"
#include "platform/path.h"

namespace {

using kelmshore::detail::kPathSeparator;

constexpr int kDisplayLimit = 100;

// Where the character that ends just before position end starts, so that
// dropping it never leaves half of a multibyte character behind.
int StartOfCharBefore(const CString& text, int end) {
  // Walks from the front, because in some multibyte code pages a trail byte looks like a character
  // of its own when read backwards.
  const auto kind = kelmshore::detail::ActiveCodePageKind();
  const char* bytes = text.GetString();
  int start = 0;
  int at = 0;
  while (at < end) {
    start = at;
    at += static_cast<int>(kelmshore::detail::CharLength(kind, bytes + at, static_cast<std::size_t>(end - at)));
  }
  return start;
}

}  // namespace

CRecentModelEntry::CRecentModelEntry() : m_bChecked(false) {}

CRecentModelEntry::CRecentModelEntry(CString line) : m_bChecked(false) {
  m_strPath = line.Mid(1);
  // An empty line reads as '\0' here, which gives an unchecked entry.
  m_bChecked = line.GetAt(0) == '1';
  const int separator = m_strPath.ReverseFind(kPathSeparator);
  if (separator < 0) return;
  const int dot = m_strPath.ReverseFind('.');
  if (dot < 0) return;
  m_strFolder = m_strPath.Left(separator);
  // With '/' as separator, "/a/b.txt" has separator 2 and dot 4, so the title is 4 - 2 - 1 = 1
  // byte, "b". A dot in a folder name makes the count negative and the title empty.
  m_strTitle = m_strPath.Mid(separator + 1, dot - separator - 1);
  m_strFileName = m_strPath.Mid(separator + 1);
  UpdateModelName();
}

CRecentModelEntry::CRecentModelEntry(const CRecentModelEntry& other) = default;
// Moving copies, so the source keeps its values.
CRecentModelEntry::CRecentModelEntry(CRecentModelEntry&& other)
    : CRecentModelEntry(static_cast<const CRecentModelEntry&>(other)) {}  // NOLINT(performance-move-constructor-init)
CRecentModelEntry::~CRecentModelEntry() = default;
CRecentModelEntry& CRecentModelEntry::operator=(const CRecentModelEntry& other) = default;
CRecentModelEntry& CRecentModelEntry::operator=(CRecentModelEntry&& other) {
  return *this = static_cast<const CRecentModelEntry&>(other);
}

CString CRecentModelEntry::TruncatePath(CString path) {
  if (path.GetLength() <= kDisplayLimit) return path;
  const int last = path.ReverseFind(kPathSeparator);
  const CString tail = last < 0 ? CString() : path.Mid(last);
  // The character before the last separator goes with it.
  CString head = last > 0 ? path.Left(StartOfCharBefore(path, last)) : CString();
  const CString marker = CString(kPathSeparator) + "...";
  // Folders go from the end of head: a 10-byte tail and the 4-byte marker leave it 86 bytes.
  while (head.GetLength() + marker.GetLength() + tail.GetLength() > kDisplayLimit) {
    const int cut = head.ReverseFind(kPathSeparator);
    // With no separator left in head the loop has to end, even above the limit.
    if (cut < 0) break;
    head = head.Left(cut);
  }
  return head + marker + tail;
}

void CRecentModelEntry::UpdateModelName() {
  m_strModelName = m_strPath;
  m_strModelName = TruncatePath(m_strModelName);
}
