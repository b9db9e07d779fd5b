// CString's code-page-aware members on any bytes, in each of the test code
// pages, and Format with any format string over arguments of every kind.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/platform/cstring.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>

namespace kelmshore::fuzz {
namespace {

int Sign(int value) { return (value > 0) - (value < 0); }
int Clamp(int value, int high) { return std::max(0, std::min(value, high)); }

// Widths and precisions of at most four digits, and none taken from the
// arguments ('*', used below with small values only): a larger one asks
// for that much memory, which is the caller's to ask.
std::string WithSmallNumbers(const std::string& format) {
  std::string out;
  int digits = 0;
  for (const char c : format) {
    if (c == '*') continue;
    digits = std::isdigit(static_cast<unsigned char>(c)) ? digits + 1 : 0;
    if (digits <= 4) out.push_back(c);
  }
  return out;
}

void CheckSearches(const CString& text, const CString& sub, char ch, int start) {
  const int found = text.Find(ch, start);
  KELMSHORE_FUZZ_CHECK(found == -1 || (found >= std::max(start, 0) && text[found] == ch));
  const int last = text.ReverseFind(ch);
  KELMSHORE_FUZZ_CHECK(last == -1 || text[last] == ch);
  if (start <= 0) KELMSHORE_FUZZ_CHECK((found == -1) == (last == -1));
  const int at = text.Find(sub, start);
  KELMSHORE_FUZZ_CHECK(at == -1 || text.Mid(at, sub.GetLength()) == sub);
}

// Whether every byte of text belongs to a whole character of the code page.
bool IsWellFormed(const CString& text) {
  std::mbstate_t state{};
  const char* at = text.GetString();
  std::size_t left = static_cast<std::size_t>(text.GetLength());
  while (left > 0) {
    const std::size_t n = std::mbrlen(at, left, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return false;
    at += n;
    left -= n;
  }
  return true;
}

void CheckComparisons(const CString& a, const CString& b) {
  KELMSHORE_FUZZ_CHECK(a.CompareNoCase(a) == 0);
  KELMSHORE_FUZZ_CHECK(Sign(a.CompareNoCase(b)) == -Sign(b.CompareNoCase(a)));
  CString upper(a);
  CString lower(a);
  upper.MakeUpper();
  lower.MakeLower();
  KELMSHORE_FUZZ_CHECK(upper.GetLength() == a.GetLength() && lower.GetLength() == a.GetLength());
  // After a broken lead byte, a letter whose case changes may complete a
  // character that was not there before; only whole text must fold alike.
  if (IsWellFormed(a)) KELMSHORE_FUZZ_CHECK(upper.CompareNoCase(lower) == 0);
}

void CheckSubstrings(const CString& text, int start, int count) {
  const int length = text.GetLength();
  KELMSHORE_FUZZ_CHECK(text.Left(count).GetLength() == Clamp(count, length));
  KELMSHORE_FUZZ_CHECK(text.Right(count).GetLength() == Clamp(count, length));
  const int from = std::max(start, 0);
  KELMSHORE_FUZZ_CHECK(text.Mid(start, count).GetLength() == Clamp(std::min(count, length - from), length));
  KELMSHORE_FUZZ_CHECK(text.Mid(start) == text.Mid(start, length));
}

void CheckReplace(const CString& text, const CString& from, const CString& to, char oldChar, char newChar) {
  CString replaced(text);
  const int count = replaced.Replace(from, to);
  KELMSHORE_FUZZ_CHECK(count >= 0);
  KELMSHORE_FUZZ_CHECK(replaced.GetLength() == text.GetLength() + count * (to.GetLength() - from.GetLength()));
  CString same(text);
  same.Replace(from, from);
  KELMSHORE_FUZZ_CHECK(same == text);
  CString chars(text);
  const int changed = chars.Replace(oldChar, newChar);
  KELMSHORE_FUZZ_CHECK(chars.GetLength() == text.GetLength() && changed >= 0);
}

void Format(InputReader& in, const CString& text, const CString& other) {
  const std::string format = WithSmallNumbers(in.Text());
  double real = 0;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | in.Byte();
  std::memcpy(&real, &bits, sizeof real);
  const int small = in.SmallInt();
  const unsigned count = in.Byte();
  CString out;
  out.Format(format.c_str(), small, real, text, other.GetString(), count, &out, -small, 'x', 2.5f,
             static_cast<long long>(bits), static_cast<unsigned long long>(bits));
  out.AppendFormat(format.c_str(), text, real, small);
  out.Format(format.c_str());
  out.Format("%*d|%-*.*s|%.*f", small, count, small, static_cast<int>(count), text, small % 40, real);
}

}  // namespace

int CStringCodePageInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const InputLocale locale(in.Byte());
  const CString text(in.Text().c_str());
  const CString sub(in.Text().c_str());
  const char ch = static_cast<char>(in.Byte());
  const char other = static_cast<char>(in.Byte());
  const int start = in.SmallInt();
  const int count = in.SmallInt();

  CheckSearches(text, sub, ch, start);
  CheckComparisons(text, sub);
  CheckSubstrings(text, start, count);
  // Replace takes C strings: a zero byte would end the new text early.
  CheckReplace(text, sub, CString(other != '\0' ? other : 'z', count & 3), ch, other);
  Format(in, text, sub);
  return 0;
}

}  // namespace kelmshore::fuzz
