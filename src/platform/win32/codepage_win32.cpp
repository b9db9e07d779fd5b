// The process's ANSI code page (GetACP), fixed for the life of the process.
#include "platform/codepage_os.h"

#include "platform/win32/code_page_text.h"
#include "platform/win32/windows_sdk.h"

#include <cstdlib>

namespace kelmshore::detail::os {
namespace {

struct ActiveCodePage {
  UINT number;
  CodePageKind kind;
  std::string name;  // the number in decimal, as QueryCodePage hands it on
};

ActiveCodePage QueryActiveCodePage() {
  const UINT number = ::GetACP();
  CPINFO info{};
  CodePageKind kind = CodePageKind::SingleByte;
  if (number == CP_UTF8) {
    kind = CodePageKind::Utf8;
  } else if (::GetCPInfo(number, &info) && info.MaxCharSize > 1) {
    kind = CodePageKind::MultiByte;
  }
  return ActiveCodePage{number, kind, std::to_string(number)};
}

const ActiveCodePage& Active() {
  static const ActiveCodePage page = QueryActiveCodePage();
  return page;
}

UINT NumberOf(const std::string& codeset) { return static_cast<UINT>(std::strtoul(codeset.c_str(), nullptr, 10)); }

// The bytes of the character at text: 2 after a lead byte, else 1.
std::size_t CharBytes(const char* text) {
  return ::IsDBCSLeadByteEx(Active().number, static_cast<BYTE>(*text)) ? 2 : 1;
}

// The UTF-16 of one character of the code page; 0 units when it is broken.
int DecodeUnits(const char* text, std::size_t bytes, wchar_t (&units)[2]) {
  return ::MultiByteToWideChar(Active().number, MB_ERR_INVALID_CHARS, text, static_cast<int>(bytes), units, 2);
}

// One character through LCMapStringW; the character itself when the mapping
// does not give exactly one.
std::uint32_t MapCase(LCID locale, DWORD how, std::uint32_t codePoint) {
  std::wstring from;
  win32::AppendUtf16(from, codePoint);
  const int length = static_cast<int>(from.size());
  wchar_t to[2];
  if (::LCMapStringW(locale, how, from.data(), length, to, 2) != length) return codePoint;
  return length == 1 ? to[0] : win32::CombineSurrogates(to[0], to[1]);
}

std::string QuestionMark(std::uint32_t) { return "?"; }

}  // namespace

CodePageKind QueryCodePage(std::string& codesetName) {
  const ActiveCodePage& page = Active();
  if (page.kind != CodePageKind::Utf8) codesetName = page.name;
  return page.kind;
}

std::size_t MultiByteLength(const char* text, std::size_t length) {
  const std::size_t bytes = CharBytes(text);
  if (bytes > length) return 0;
  wchar_t units[2];
  return DecodeUnits(text, bytes, units) > 0 ? bytes : 0;
}

bool DecodeChar(const char* text, std::size_t length, std::uint32_t& codePoint, std::size_t& consumed) {
  const std::size_t bytes = CharBytes(text);
  if (bytes > length) return false;
  wchar_t units[2];
  const int count = DecodeUnits(text, bytes, units);
  if (count <= 0) return false;
  codePoint = count == 2 ? win32::CombineSurrogates(units[0], units[1]) : units[0];
  consumed = bytes;
  return true;
}

// Linguistic casing: Unicode's lowercase, as towlower gives it on Linux; the
// plain casing leaves letters such as the Kelvin sign as they are.
std::uint32_t FoldUnicode(std::uint32_t codePoint) {
  return MapCase(LOCALE_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING, codePoint);
}

unsigned char ChangeByteCase(unsigned char byte, bool toUpper) {
  const UINT page = Active().number;
  const char in = static_cast<char>(byte);
  wchar_t wide = 0;
  if (::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, &wide, 1) != 1) return byte;
  const auto changed = static_cast<wchar_t>(
      MapCase(LOCALE_USER_DEFAULT, toUpper ? LCMAP_UPPERCASE : LCMAP_LOWERCASE, static_cast<std::uint32_t>(wide)));
  char out = 0;
  BOOL usedDefault = FALSE;
  // A case the code page cannot hold (or only as a look-alike) leaves the byte.
  if (::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, &changed, 1, &out, 1, nullptr, &usedDefault) != 1 ||
      usedDefault) {
    return byte;
  }
  return static_cast<unsigned char>(out);
}

std::string ConvertToUtf8(const std::string& codeset, std::string_view text) {
  return win32::CodePageToUtf8(NumberOf(codeset), text);
}

std::string ConvertFromUtf8(const std::string& codeset, std::string_view utf8) {
  return win32::Utf8ToCodePage(NumberOf(codeset), utf8, QuestionMark, win32::Fidelity::Mapped);
}

}  // namespace kelmshore::detail::os
