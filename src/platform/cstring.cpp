/*
 * Implements a string of bytes, held in one std::string, whose lengths and positions are int byte
 * offsets. Find, ReverseFind, FindOneOf, Replace, Remove and MakeReverse step through whole
 * characters of the active code page, so a trail byte is not taken for a character; substrings,
 * insertion and deletion count plain bytes. Out-of-range positions are mostly clamped, and null
 * text mostly counts as empty or changes nothing. After writing through a GetBuffer pointer,
 * callers use ReleaseBuffer to set the final length.
 */
#include <kelmshore/platform/cstring.h>

#include <kelmshore/platform/exceptions.h>

#include "platform/codepage.h"
#include "platform/trim_space.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using kelmshore::detail::ActiveCodePageKind;
using kelmshore::detail::CharLength;
using kelmshore::detail::CodePageKind;
using kelmshore::detail::IsTrimSpace;

int ToInt(std::size_t n) { return static_cast<int>(n); }

// Clamps start and count to the string, as the substring members require.
std::string Substring(const std::string& s, int start, int count) {
  if (count <= 0) return std::string();
  // A negative start moves to 0 without shortening count: start -1 and count 2 on "abc" give "ab".
  // A count past the end is clipped by substr.
  const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
  if (from >= s.size()) return std::string();
  return s.substr(from, static_cast<std::size_t>(count));
}

// Calls visit(position, length) for each character from start on until it returns true.
template <typename Visit>
int ForEachChar(const std::string& s, int start, Visit visit) {
  // The walk begins at byte 0 even for a later start, because only the bytes before it show where
  // characters begin. A start inside a character therefore takes effect at the next one: with a
  // two-byte first character, start 1 first visits position 2. The result is the position where
  // visit returned true, or -1.
  const CodePageKind kind = ActiveCodePageKind();
  std::size_t i = 0;
  const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
  while (i < s.size()) {
    const std::size_t n = CharLength(kind, s.data() + i, s.size() - i);
    if (i >= from && visit(i, n)) return ToInt(i);
    i += n;
  }
  return -1;
}

}  // namespace

CString::CString() = default;
CString::CString(const CString& other) = default;
CString::CString(CString&& other) noexcept : m_bytes(std::move(other.m_bytes)) {}
CString::CString(const char* text) : m_bytes(text != nullptr ? text : "") {}
// Built in place rather than assigned: one allocation, no reallocation logic
// (the reader makes a string for every message it loads).
CString::CString(const char* text, int length)
    : m_bytes(text != nullptr && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string()) {}
CString::CString(char ch, int repeat) {
  // A repeat of 0 or less leaves the string empty.
  if (repeat > 0) m_bytes.assign(static_cast<std::size_t>(repeat), ch);
}
CString::CString(const std::string& bytes) : m_bytes(bytes) {}
CString::CString(std::string&& bytes) noexcept : m_bytes(std::move(bytes)) {}
CString::~CString() = default;

CString& CString::operator=(const CString& other) = default;
CString& CString::operator=(CString&& other) noexcept {
  m_bytes = std::move(other.m_bytes);
  return *this;
}
CString& CString::operator=(const char* text) {
  if (text == nullptr) {
    m_bytes.clear();
  } else {
    m_bytes.assign(text);  // text may point into this string
  }
  return *this;
}
CString& CString::operator=(char ch) {
  m_bytes.assign(1, ch);
  return *this;
}

int CString::GetLength() const { return ToInt(m_bytes.size()); }
BOOL CString::IsEmpty() const { return m_bytes.empty(); }
void CString::Empty() { m_bytes.clear(); }

char CString::GetAt(int index) const {
  // An index equal to the length is allowed and reads the terminating '\0', so GetAt(0) works on
  // an empty string.
  if (index < 0 || index > GetLength()) AfxThrowInvalidArgException();
  return m_bytes.c_str()[index];
}
void CString::SetAt(int index, char ch) {
  // Stricter than GetAt: the terminator may be read but not overwritten.
  if (index < 0 || index >= GetLength()) AfxThrowInvalidArgException();
  m_bytes[static_cast<std::size_t>(index)] = ch;
}
char CString::operator[](int index) const { return GetAt(index); }
CString::operator const char*() const { return m_bytes.c_str(); }
const char* CString::GetString() const { return m_bytes.c_str(); }
const std::string& CString::GetStdString() const { return m_bytes; }

char* CString::GetBuffer(int minLength) {
  // Grows but never shrinks. The added bytes are '\0' and count towards GetLength until
  // ReleaseBuffer cuts them off: GetBuffer(10) on "abc" makes the length 10. The pointer holds
  // only until the string is next changed by another member.
  if (minLength > GetLength()) m_bytes.resize(static_cast<std::size_t>(minLength));
  return m_bytes.data();
}
char* CString::GetBuffer() { return m_bytes.data(); }
char* CString::GetBufferSetLength(int length) {
  m_bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return m_bytes.data();
}
// A negative length cuts at the first '\0', so an untouched GetBuffer(10) on "abc" returns to
// length 3. A length beyond the current size is ignored, since those bytes were never part of the
// buffer.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_bytes.resize(std::strlen(m_bytes.c_str()));
  } else if (static_cast<std::size_t>(newLength) <= m_bytes.size()) {
    m_bytes.resize(static_cast<std::size_t>(newLength));
  }
}

CString CString::Left(int count) const { return CString(Substring(m_bytes, 0, count)); }
// The full length serves as a count that is always large enough; Substring clips it to what
// follows start.
CString CString::Mid(int start) const { return CString(Substring(m_bytes, start, GetLength())); }
CString CString::Mid(int start, int count) const { return CString(Substring(m_bytes, start, count)); }
CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Also keeps the subtraction below from wrapping around when count exceeds the size.
  if (count >= GetLength()) return *this;
  return CString(m_bytes.substr(m_bytes.size() - static_cast<std::size_t>(count)));
}
CString CString::SpanIncluding(const char* charSet) const {
  // If every byte is in the set this is npos, and substr then returns the whole string; a null set
  // gives an empty result.
  const std::size_t n = charSet != nullptr ? m_bytes.find_first_not_of(charSet) : 0;
  return CString(m_bytes.substr(0, n));
}
CString CString::SpanExcluding(const char* charSet) const {
  if (charSet == nullptr) return *this;
  const int at = FindOneOf(charSet);
  // With no set character found, the whole string is the span: "key=value" with "=" gives "key",
  // while "key" comes back complete.
  return at < 0 ? *this : Left(at);
}

int CString::Find(char ch, int start) const {
  if (start >= GetLength()) return -1;
  // The n == 1 test keeps ch from matching a byte inside a multibyte character, as with a
  // Shift-JIS trail byte equal to '\\'.
  return ForEachChar(m_bytes, start, [&](std::size_t i, std::size_t n) { return n == 1 && m_bytes[i] == ch; });
}
int CString::Find(const char* sub, int start) const {
  // A start equal to the length passes, unlike in the char overload, so that an empty sub can be
  // found at the very end.
  if (sub == nullptr || start > GetLength()) return -1;
  const std::size_t subLength = std::strlen(sub);
  if (subLength == 0) return start < 0 ? 0 : start;
  // Compares at character starts only. Near the end compare sees fewer than subLength bytes, which
  // cannot equal sub.
  return ForEachChar(m_bytes, start,
                     [&](std::size_t i, std::size_t) { return m_bytes.compare(i, subLength, sub, subLength) == 0; });
}
// Scans forward and remembers the latest match, since character boundaries cannot be found
// reliably from the end. The visitor returns false throughout, so each call walks the whole
// string.
int CString::ReverseFind(char ch) const {
  int last = -1;
  ForEachChar(m_bytes, 0, [&](std::size_t i, std::size_t n) {
    if (n == 1 && m_bytes[i] == ch) last = ToInt(i);
    return false;
  });
  return last;
}
int CString::FindOneOf(const char* charSet) const {
  if (charSet == nullptr || *charSet == '\0') return -1;
  // The set's whole characters, split once: a trail byte in the set never
  // matches a character of its own. ASCII members go in a table, since
  // an ASCII byte of the text is always a character of its own.
  const CodePageKind kind = ActiveCodePageKind();
  const std::string_view set(charSet);
  bool asciiMember[128] = {};
  // These views point into charSet, so nothing is copied. Single bytes from 0x80 up, as in a
  // single-byte code page, land here too.
  std::vector<std::string_view> otherMembers;
  for (std::size_t i = 0; i < set.size();) {
    const std::size_t n = CharLength(kind, set.data() + i, set.size() - i);
    const auto lead = static_cast<unsigned char>(set[i]);
    if (n == 1 && lead < 0x80) {
      asciiMember[lead] = true;
    } else {
      otherMembers.push_back(set.substr(i, n));
    }
    i += n;
  }
  const std::string_view text(m_bytes);
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      if (asciiMember[lead]) return ToInt(i);
      ++i;
      continue;
    }
    const std::size_t n = CharLength(kind, text.data() + i, text.size() - i);
    const std::string_view character = text.substr(i, n);
    // Whole characters are compared, so two that share just a lead byte do not match.
    if (std::find(otherMembers.begin(), otherMembers.end(), character) != otherMembers.end()) return ToInt(i);
    i += n;
  }
  return -1;
}

// Compares as C strings: the order is by byte value, so "Z" (90) comes before "a" (97), and
// anything after an embedded '\0' is not looked at. Null counts as empty.
int CString::Compare(const char* other) const { return std::strcmp(m_bytes.c_str(), other != nullptr ? other : ""); }
int CString::CompareNoCase(const char* other) const {
  return kelmshore::detail::CompareNoCase(m_bytes.c_str(), other != nullptr ? other : "");
}
// The order follows the collation rules of the current C locale, so it can differ from Compare.
int CString::Collate(const char* other) const { return std::strcoll(m_bytes.c_str(), other != nullptr ? other : ""); }

CString& CString::MakeUpper() {
  kelmshore::detail::ChangeCase(m_bytes, true);
  return *this;
}
CString& CString::MakeLower() {
  kelmshore::detail::ChangeCase(m_bytes, false);
  return *this;
}
CString& CString::MakeReverse() {
  // Reverses characters, not bytes, so multibyte characters stay whole.
  std::string reversed;
  reversed.reserve(m_bytes.size());
  ForEachChar(m_bytes, 0, [&](std::size_t i, std::size_t n) {
    // Putting each character in front of the earlier ones reverses the order: in UTF-8, the bytes
    // 61 C3 A9 become C3 A9 61.
    reversed.insert(0, m_bytes, i, n);
    return false;
  });
  m_bytes.swap(reversed);
  return *this;
}

CString& CString::TrimRight() {
  std::size_t end = m_bytes.size();
  while (end > 0 && IsTrimSpace(m_bytes[end - 1])) --end;
  m_bytes.resize(end);
  return *this;
}
CString& CString::TrimRight(char target) {
  std::size_t end = m_bytes.size();
  while (end > 0 && m_bytes[end - 1] == target) --end;
  m_bytes.resize(end);
  return *this;
}
CString& CString::TrimRight(const char* targets) {
  if (targets == nullptr) return *this;
  const std::size_t last = m_bytes.find_last_not_of(targets);
  // npos means that every byte is a target, or that the string is empty, and nothing is kept.
  // Otherwise last is the final byte to keep, hence the + 1.
  m_bytes.resize(last == std::string::npos ? 0 : last + 1);
  return *this;
}
CString& CString::TrimLeft() {
  std::size_t begin = 0;
  while (begin < m_bytes.size() && IsTrimSpace(m_bytes[begin])) ++begin;
  m_bytes.erase(0, begin);
  return *this;
}
CString& CString::TrimLeft(char target) {
  std::size_t begin = 0;
  while (begin < m_bytes.size() && m_bytes[begin] == target) ++begin;
  m_bytes.erase(0, begin);
  return *this;
}
CString& CString::TrimLeft(const char* targets) {
  if (targets == nullptr) return *this;
  const std::size_t first = m_bytes.find_first_not_of(targets);
  // With no byte to keep, the erase covers the whole string.
  m_bytes.erase(0, first == std::string::npos ? m_bytes.size() : first);
  return *this;
}
// The right end goes first, so the erase at the front has fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }

int CString::Replace(char oldChar, char newChar) {
  int count = 0;
  ForEachChar(m_bytes, 0, [&](std::size_t i, std::size_t n) {
    if (n == 1 && m_bytes[i] == oldChar) {
      // Writing during the walk is sound because the length of this character is already known and
      // one byte replaces one byte.
      m_bytes[i] = newChar;
      ++count;
    }
    return false;
  });
  return count;
}
int CString::Replace(const char* oldText, const char* newText) {
  if (oldText == nullptr || *oldText == '\0') return 0;
  const std::string from(oldText);
  const std::string to(newText != nullptr ? newText : "");
  std::string result;
  int count = 0;
  // End of the last match in the source: bytes before it are already in result or were replaced.
  std::size_t copied = 0;
  ForEachChar(m_bytes, 0, [&](std::size_t i, std::size_t) {
    // The test against copied skips characters inside the previous match, so matches never
    // overlap: replacing "aa" with "b" in "aaa" gives "ba" and a count of 1. Inserted text is not
    // searched, so replacing "a" with "aa" ends normally.
    if (i >= copied && m_bytes.compare(i, from.size(), from) == 0) {
      result.append(m_bytes, copied, i - copied);
      result += to;
      copied = i + from.size();
      ++count;
    }
    return false;
  });
  // Without a match result is still empty, so the string must not be swapped with it.
  if (count > 0) {
    result.append(m_bytes, copied, std::string::npos);
    m_bytes.swap(result);
  }
  return count;
}
int CString::Remove(char ch) {
  std::string kept;
  int count = 0;
  ForEachChar(m_bytes, 0, [&](std::size_t i, std::size_t n) {
    if (n == 1 && m_bytes[i] == ch) {
      ++count;
    } else {
      // Other characters are copied whole, including trail bytes that happen to equal ch.
      kept.append(m_bytes, i, n);
    }
    return false;
  });
  m_bytes.swap(kept);
  return count;
}
// Passes through the C-string overload, so a '\0' inserts nothing.
int CString::Insert(int index, char ch) { return Insert(index, CString(ch).GetString()); }
int CString::Insert(int index, const char* text) {
  // A negative index inserts at the front and one past the end appends: index 99 on "ab" with "x"
  // gives "abx" and returns 3.
  const std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), m_bytes.size());
  if (text != nullptr) m_bytes.insert(at, text);
  return GetLength();
}
int CString::Delete(int index, int count) {
  // count is not reduced when the index is raised to 0, so Delete(-1, 2) removes the first two
  // bytes. A count past the end is clipped by erase.
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) m_bytes.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

CString& CString::operator+=(const CString& other) {
  m_bytes += other.m_bytes;
  return *this;
}
CString& CString::operator+=(const char* text) {
  if (text != nullptr) m_bytes.append(text);
  return *this;
}
CString& CString::operator+=(char ch) {
  m_bytes += ch;
  return *this;
}
void CString::Append(const char* text, int length) {
  // Takes exactly length bytes, embedded '\0' included, so text must have that many readable.
  if (text != nullptr && length > 0) m_bytes.append(text, static_cast<std::size_t>(length));
}

// The operators below work on a copy of the left operand, so neither argument changes; a null C
// string adds nothing.
CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

// Compares the full stored bytes, including any after an embedded '\0', whereas the overloads
// taking a C string go through Compare and stop there.
bool operator==(const CString& a, const CString& b) { return a.GetStdString() == b.GetStdString(); }
// A null b equals an empty string, as in Compare.
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
// b converts to const char* for Compare, so this order is bytewise and case-sensitive.
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
// With the C string on the left the operands are swapped and the sign test is reversed: a < b
// holds when b compares greater than a. The other operators of this form do the same.
bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
