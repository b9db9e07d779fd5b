// CString: the byte string of the class library. Text is narrow, in the
// calling thread's active code page; lengths and positions count bytes, and
// character searches and case-insensitive comparisons step over whole
// multibyte characters.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/types.h>

#include <cstddef>
#include <string>
#include <type_traits>

class CString;

namespace kelmshore {
namespace detail {

// One argument of CString::Format, reduced to what printf conversions need.
struct FormatArg {
  enum Kind : unsigned char { Signed, Unsigned, Floating, Text, Pointer };
  Kind kind;
  union {
    long long i;
    unsigned long long u;
    double d;
    const char* s;
    const void* p;
  };
};

KELMSHORE_API FormatArg MakeFormatArg(const CString& value);
inline FormatArg MakeFormatArg(const char* value) {
  FormatArg a;
  a.kind = FormatArg::Text;
  a.s = value;
  return a;
}
inline FormatArg MakeFormatArg(char* value) { return MakeFormatArg(static_cast<const char*>(value)); }

template <typename T>
FormatArg MakeFormatArg(const T& value) {
  FormatArg a;
  if constexpr (std::is_enum_v<T>) {
    a.kind = FormatArg::Signed;
    a.i = static_cast<long long>(value);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    a.kind = FormatArg::Signed;
    a.i = value;
  } else if constexpr (std::is_integral_v<T>) {
    a.kind = FormatArg::Unsigned;
    a.u = value;
  } else if constexpr (std::is_floating_point_v<T>) {
    a.kind = FormatArg::Floating;
    a.d = static_cast<double>(value);
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    a.kind = FormatArg::Pointer;
    a.p = value;
  } else {
    static_assert(std::is_arithmetic_v<T>, "CString::Format takes numbers, pointers, C strings and CString");
  }
  return a;
}

}  // namespace detail
}  // namespace kelmshore

class KELMSHORE_API CString {
 public:
  CString();
  CString(const CString& other);
  CString(CString&& other) noexcept;
  CString(const char* text);  // a null pointer gives an empty string
  CString(const char* text, int length);
  CString(char ch, int repeat = 1);
  explicit CString(const std::string& bytes);
  explicit CString(std::string&& bytes) noexcept;
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* text);
  CString& operator=(char ch);

  // Size and characters.
  int GetLength() const;
  BOOL IsEmpty() const;
  void Empty();
  char GetAt(int index) const;  // index == GetLength() gives '\0'; beyond throws CInvalidArgException*
  void SetAt(int index, char ch);
  char operator[](int index) const;
  operator const char*() const;
  const char* GetString() const;
  const std::string& GetStdString() const;

  // Direct access to the bytes: write up to length bytes, then ReleaseBuffer.
  char* GetBuffer(int minLength);
  char* GetBuffer();
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);  // -1: up to the first NUL

  // Substrings: a negative count gives nothing, a count past the end stops
  // at the end, a negative start counts as 0.
  CString Left(int count) const;
  CString Mid(int start) const;
  CString Mid(int start, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* charSet) const;  // the leading bytes that are in charSet
  CString SpanExcluding(const char* charSet) const;  // the text before the first byte in charSet

  // Searches; -1 when not found.
  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* charSet) const;

  // Comparisons: Compare is byte order, CompareNoCase folds the letters of
  // the active code page.
  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;
  int Collate(const char* other) const;  // the C library's collation (strcoll) of the current locale

  // In-place changes.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& TrimRight();
  CString& TrimRight(char target);
  CString& TrimRight(const char* targets);
  CString& TrimLeft();
  CString& TrimLeft(char target);
  CString& TrimLeft(const char* targets);
  CString& Trim();
  CString& Trim(char target);
  CString& Trim(const char* targets);
  int Replace(char oldChar, char newChar);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  // printf formatting. CString arguments may be passed to %s directly; every
  // argument is converted to the type its conversion asks for, so a mismatch
  // never reads the wrong bytes. %n is not supported and prints nothing.
  template <typename... Args>
  void Format(const char* format, const Args&... args) {
    const kelmshore::detail::FormatArg list[] = {kelmshore::detail::MakeFormatArg(args)..., {}};
    FormatList(format, list, sizeof...(Args));
  }
  template <typename... Args>
  void AppendFormat(const char* format, const Args&... args) {
    const kelmshore::detail::FormatArg list[] = {kelmshore::detail::MakeFormatArg(args)..., {}};
    AppendFormatList(format, list, sizeof...(Args));
  }
  // What Format and AppendFormat call with their converted arguments.
  void FormatList(const char* format, const kelmshore::detail::FormatArg* args, std::size_t count);
  void AppendFormatList(const char* format, const kelmshore::detail::FormatArg* args, std::size_t count);

  // Appending.
  CString& operator+=(const CString& other);
  CString& operator+=(const char* text);
  CString& operator+=(char ch);
  void Append(const char* text, int length);

 private:
  std::string m_bytes;
};

KELMSHORE_API CString operator+(const CString& a, const CString& b);
KELMSHORE_API CString operator+(const CString& a, const char* b);
KELMSHORE_API CString operator+(const char* a, const CString& b);
KELMSHORE_API CString operator+(const CString& a, char b);
KELMSHORE_API CString operator+(char a, const CString& b);

KELMSHORE_API bool operator==(const CString& a, const CString& b);
KELMSHORE_API bool operator==(const CString& a, const char* b);
KELMSHORE_API bool operator==(const char* a, const CString& b);
KELMSHORE_API bool operator!=(const CString& a, const CString& b);
KELMSHORE_API bool operator!=(const CString& a, const char* b);
KELMSHORE_API bool operator!=(const char* a, const CString& b);
KELMSHORE_API bool operator<(const CString& a, const CString& b);
KELMSHORE_API bool operator<(const CString& a, const char* b);
KELMSHORE_API bool operator<(const char* a, const CString& b);
KELMSHORE_API bool operator>(const CString& a, const CString& b);
KELMSHORE_API bool operator>(const CString& a, const char* b);
KELMSHORE_API bool operator>(const char* a, const CString& b);
KELMSHORE_API bool operator<=(const CString& a, const CString& b);
KELMSHORE_API bool operator<=(const CString& a, const char* b);
KELMSHORE_API bool operator<=(const char* a, const CString& b);
KELMSHORE_API bool operator>=(const CString& a, const CString& b);
KELMSHORE_API bool operator>=(const CString& a, const char* b);
KELMSHORE_API bool operator>=(const char* a, const CString& b);
