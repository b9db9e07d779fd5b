// The recent models list reader on any bytes, then a save and a second read,
// which must give back the same entries.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include "mru/list_file.h"

#include <algorithm>

namespace kelmshore::fuzz {
namespace {

bool IsTrimmedSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

int RecentListInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const InputLocale locale(in.Byte());
  const long maxEntries = static_cast<std::int8_t>(in.Byte());
  const std::string bytes = in.Rest();
  const CString name((ScratchFolder() + "/veltranex.mru").c_str());
  StoreBytes(name.GetStdString(), bytes);

  detail::EntryArray entries;
  bool tooManyChecked = false;
  KELMSHORE_FUZZ_CHECK(detail::ReadListFile(name, maxEntries, entries, tooManyChecked) == detail::ListState::Read);
  KELMSHORE_FUZZ_CHECK(entries.GetSize() <= (maxEntries > 0 ? maxEntries : 0));
  long checked = 0;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    const CString& path = entries[i].m_strPath;
    KELMSHORE_FUZZ_CHECK(path.GetStdString().find_first_of("\r\n") == std::string::npos);
    KELMSHORE_FUZZ_CHECK(path.IsEmpty() || !IsTrimmedSpace(path[path.GetLength() - 1]));
    if (entries[i].m_bChecked) ++checked;
  }
  KELMSHORE_FUZZ_CHECK(checked <= std::max(maxEntries, 0L) / 2);

  // A path holding a zero byte cannot name a file and is written cut short.
  if (bytes.find('\0') != std::string::npos) return 0;
  detail::WriteListFile(name, entries, maxEntries);
  detail::EntryArray again;
  KELMSHORE_FUZZ_CHECK(detail::ReadListFile(name, maxEntries, again, tooManyChecked) == detail::ListState::Read);
  KELMSHORE_FUZZ_CHECK(!tooManyChecked);
  KELMSHORE_FUZZ_CHECK(again.GetSize() == entries.GetSize());
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    KELMSHORE_FUZZ_CHECK(again[i].m_strPath == entries[i].m_strPath);
    KELMSHORE_FUZZ_CHECK(again[i].m_bChecked == entries[i].m_bChecked);
  }
  return 0;
}

}  // namespace kelmshore::fuzz
