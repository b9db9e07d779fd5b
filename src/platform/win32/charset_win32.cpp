// Character sets by the names XML declarations use, mapped to the Windows
// code pages; UTF-16, which the code page calls do not take, is done here.
#include "platform/charset.h"

#include "platform/codepage.h"
#include "platform/win32/code_page_text.h"
#include "platform/win32/windows_sdk.h"

#include <cctype>
#include <cstring>

namespace kelmshore::detail {
namespace {

// These two numbers only mark rows: Find does not ask Windows about them, and their text goes
// through DecodeUtf16 and EncodeUtf16.
constexpr unsigned kUtf16Le = 1200;
constexpr unsigned kUtf16Be = 1201;

struct Charset {
  const char* name;  // lower case, without '-' and '_'
  unsigned codePage;
  bool byteOrderMark;  // UTF-16 that reads a mark and writes one
};

// Several spellings may share a code page. A name must stand here in the form Normalized gives, or
// it never matches: "ANSI_X3.4-1968" is looked up as "ansix3.41968", with its dot.
constexpr Charset kCharsets[] = {
    {"utf8", CP_UTF8, false},     {"utf16", kUtf16Le, true},
    {"utf16le", kUtf16Le, false}, {"utf16be", kUtf16Be, false},
    {"utf7", CP_UTF7, false},     {"usascii", 20127, false},
    {"ascii", 20127, false},      {"ansix3.41968", 20127, false},
    {"iso646us", 20127, false},   {"windows1250", 1250, false},
    {"windows1251", 1251, false}, {"windows1252", 1252, false},
    {"windows1253", 1253, false}, {"windows1254", 1254, false},
    {"windows1255", 1255, false}, {"windows1256", 1256, false},
    {"windows1257", 1257, false}, {"windows1258", 1258, false},
    {"cp1250", 1250, false},      {"cp1251", 1251, false},
    {"cp1252", 1252, false},      {"cp1253", 1253, false},
    {"cp1254", 1254, false},      {"cp1255", 1255, false},
    {"cp1256", 1256, false},      {"cp1257", 1257, false},
    {"cp1258", 1258, false},      {"windows874", 874, false},
    {"cp874", 874, false},        {"tis620", 874, false},
    {"iso88591", 28591, false},   {"latin1", 28591, false},
    {"l1", 28591, false},         {"iso88592", 28592, false},
    {"latin2", 28592, false},     {"iso88593", 28593, false},
    {"iso88594", 28594, false},   {"iso88595", 28595, false},
    {"iso88596", 28596, false},   {"iso88597", 28597, false},
    {"iso88598", 28598, false},   {"iso88599", 28599, false},
    {"latin5", 28599, false},     {"iso885913", 28603, false},
    {"iso885915", 28605, false},  {"latin9", 28605, false},
    {"koi8r", 20866, false},      {"koi8u", 21866, false},
    {"cp437", 437, false},        {"ibm437", 437, false},
    {"cp850", 850, false},        {"ibm850", 850, false},
    {"cp866", 866, false},        {"ibm866", 866, false},
    {"macintosh", 10000, false},  {"shiftjis", 932, false},
    {"sjis", 932, false},         {"windows31j", 932, false},
    {"cp932", 932, false},        {"mskanji", 932, false},
    {"xsjis", 932, false},        {"csshiftjis", 932, false},
    {"eucjp", 20932, false},      {"iso2022jp", 50220, false},
    {"gbk", 936, false},          {"gb2312", 936, false},
    {"cp936", 936, false},        {"gb18030", 54936, false},
    {"big5", 950, false},         {"cp950", 950, false},
    {"euckr", 949, false},        {"cp949", 949, false},
    {"ksc56011987", 949, false},
};

// Names match ignoring case and the '-' and '_' that spellings differ in.
std::string Normalized(const std::string& name) {
  std::string key;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    // The cast is needed because tolower takes no negative value but EOF, and a char past 0x7F may
    // be negative. "Shift_JIS" becomes "shiftjis".
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

// The result points into the static table, so it stays valid and is not the caller's to free.
const Charset* Find(const std::string& name) {
  const std::string key = Normalized(name);
  for (const Charset& charset : kCharsets) {
    if (key != charset.name) continue;
    const bool utf16 = charset.codePage == kUtf16Le || charset.codePage == kUtf16Be;
    // A listed name whose code page is not installed on this system counts as unknown.
    return utf16 || ::IsValidCodePage(charset.codePage) ? &charset : nullptr;
  }
  return nullptr;
}

std::string CharacterReference(std::uint32_t codePoint) { return "&#" + std::to_string(codePoint) + ";"; }

// Tries every character a reference is made of. One that fails would itself be replaced by a
// reference, so the flag is asked and not the bytes.
bool ReferencesReadBack(unsigned codePage) {
  bool replaced = false;
  win32::Utf8ToCodePage(codePage, "&#0123456789;", CharacterReference, win32::Fidelity::ReadsBack, &replaced);
  return !replaced;
}

std::string DecodeUtf16(const Charset& charset, std::string_view bytes) {
  bool bigEndian = charset.codePage == kUtf16Be;
  // Only the "utf16" row looks for a mark, and without one it reads low byte first. Under
  // "utf16le" and "utf16be" a leading mark in their own order stays in the text as U+FEFF.
  if (charset.byteOrderMark && bytes.size() >= 2) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
      bytes.remove_prefix(2);
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
      bigEndian = true;
      bytes.remove_prefix(2);
    }
  }
  std::wstring units;
  units.reserve(bytes.size() / 2);
  // An odd last byte is left out here and becomes U+FFFD below.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 make 0x0041 low byte first and 0x4100 high byte first.
    units += static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  std::string utf8;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const wchar_t unit = units[i];
    // The pair D83D DE00 becomes U+1F600; the extra step keeps its second half from being taken
    // for a lone surrogate.
    if (win32::IsSurrogatePairAt(units, i)) {
      AppendUtf8(utf8, win32::CombineSurrogates(unit, units[i + 1]));
      ++i;
    } else {
      // A lone surrogate is broken input.
      AppendUtf8(utf8, unit >= 0xD800 && unit < 0xE000 ? 0xFFFDu : static_cast<std::uint32_t>(unit));
    }
  }
  if (bytes.size() % 2 != 0) AppendUtf8(utf8, 0xFFFD);  // half a unit at the end
  return utf8;
}

std::string EncodeUtf16(const Charset& charset, std::string_view utf8) {
  std::wstring units;
  for (std::size_t i = 0; i < utf8.size();) {
    // Starts at 1 so that the loop moves on even where the decoder leaves it alone.
    std::size_t consumed = 1;
    const std::uint32_t codePoint = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    // A broken sequence is written as the reference &#65533;, as in the other character sets, and
    // not as the character U+FFFD.
    if (codePoint == kInvalidCodePoint) {
      for (const char c : CharacterReference(0xFFFD)) units += static_cast<wchar_t>(c);
    } else {
      win32::AppendUtf16(units, codePoint);
    }
    i += consumed;
  }
  const bool bigEndian = charset.codePage == kUtf16Be;
  // The mark is in the order the "utf16" row writes, low byte first; empty text gives the mark
  // alone.
  std::string bytes = charset.byteOrderMark ? "\xFF\xFE" : "";
  for (const wchar_t unit : units) {
    const auto high = static_cast<char>((unit >> 8) & 0xFF);
    const auto low = static_cast<char>(unit & 0xFF);
    // The unit 0x20AC goes out as AC 20, or as 20 AC when bigEndian.
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

bool IsUtf16(const Charset& charset) { return charset.codePage == kUtf16Le || charset.codePage == kUtf16Be; }

}  // namespace

int DecodeToUtf8(const std::string& charset, std::string_view bytes, std::string& utf8) {
  const Charset* found = Find(charset);
  // utf8 is untouched on this error. Broken bytes are no error: they come out as U+FFFD and the
  // result is still 0.
  if (found == nullptr) return kErrorInvalidArgument;
  utf8 = IsUtf16(*found) ? DecodeUtf16(*found, bytes) : win32::CodePageToUtf8(found->codePage, bytes);
  return 0;
}

int EncodeFromUtf8(const std::string& charset, std::string_view utf8, std::string& bytes) {
  const Charset* found = Find(charset);
  if (found == nullptr) return kErrorInvalidArgument;
  // UTF-16 has a place for every character, so nothing needs to be read back here.
  if (IsUtf16(*found)) {
    bytes = EncodeUtf16(*found, utf8);
    return 0;
  }
  // What is written must read back as it was: a character the set would give
  // back as another is a reference too.
  bool replaced = false;
  // For ISO-8859-1, U+00E9 becomes the byte E9 and U+20AC the reference &#8364;. Broken UTF-8 sets
  // replaced too. bytes is already overwritten when the check below refuses, so a caller must not
  // use it after that error.
  bytes = win32::Utf8ToCodePage(found->codePage, utf8, CharacterReference, win32::Fidelity::ReadsBack, &replaced);
  // A set that cannot write a reference itself cannot stand in for anything.
  if (replaced && !ReferencesReadBack(found->codePage)) return kErrorIllegalSequence;
  return 0;
}

}  // namespace kelmshore::detail
