// Recent model entries built from any entry line, and the display
// shortening of any path, in each of the test code pages.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/mru/recent_model_entry.h>

namespace kelmshore::fuzz {
namespace {

constexpr int kDisplayLimit = 100;

void CheckShortened(CRecentModelEntry& entry, const CString& path) {
  const CString shown = entry.TruncatePath(path);
  if (path.GetLength() <= kDisplayLimit) {
    KELMSHORE_FUZZ_CHECK(shown == path);
    return;
  }
  KELMSHORE_FUZZ_CHECK(shown.Find("/...") >= 0);
  const int separator = path.ReverseFind('/');
  if (separator < 0) {
    KELMSHORE_FUZZ_CHECK(shown == "/...");
    return;
  }
  // The file name is always kept whole.
  const CString tail = path.Mid(separator);
  KELMSHORE_FUZZ_CHECK(shown.Right(tail.GetLength()) == tail);
  KELMSHORE_FUZZ_CHECK(shown.GetLength() <= path.GetLength() + 4);
}

}  // namespace

int RecentEntryInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const InputLocale locale(in.Byte());
  const CString line(in.Rest());

  CRecentModelEntry entry(line);
  KELMSHORE_FUZZ_CHECK(entry.m_strPath == line.Mid(1));
  KELMSHORE_FUZZ_CHECK(entry.m_bChecked == (line.GetLength() > 0 && line[0] == '1'));
  if (!entry.m_strFileName.IsEmpty() || !entry.m_strFolder.IsEmpty()) {
    KELMSHORE_FUZZ_CHECK(entry.m_strFolder + "/" + entry.m_strFileName == entry.m_strPath);
    KELMSHORE_FUZZ_CHECK(entry.m_strFileName.Left(entry.m_strTitle.GetLength()) == entry.m_strTitle);
    KELMSHORE_FUZZ_CHECK(entry.m_strModelName == entry.TruncatePath(entry.m_strPath));
  } else {
    KELMSHORE_FUZZ_CHECK(entry.m_strTitle.IsEmpty() && entry.m_strModelName.IsEmpty());
  }
  CheckShortened(entry, entry.m_strPath);
  CheckShortened(entry, line);

  const CRecentModelEntry copy(entry);
  CRecentModelEntry moved(std::move(entry));
  // NOLINTNEXTLINE(bugprone-use-after-move): moving copies, so the source keeps its path
  KELMSHORE_FUZZ_CHECK(moved.m_strPath == copy.m_strPath && entry.m_strPath == copy.m_strPath);
  return 0;
}

}  // namespace kelmshore::fuzz
