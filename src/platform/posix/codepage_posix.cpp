#include "platform/codepage_os.h"

#include "platform/posix/shift_jis.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace kelmshore::detail::os {
namespace {

// Asked for every string that enters the DOM: the first letter picks the
// one comparison that can match.
bool NamesUtf8(const char* codeset) {
  switch (codeset[0]) {
    case 'U': return std::strcmp(codeset, "UTF-8") == 0;
    case 'u': return std::strcmp(codeset, "utf8") == 0;
    case 'A': return std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0;
    default: return false;
  }
}

// The C.UTF-8 locale for case folding that must not depend on the thread's
// locale; created once and never changed.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

// One converter pair per thread, reopened when the thread's codeset changes.
class ConverterCache {
 public:
  ~ConverterCache() { Close(); }
  iconv_t Get(const std::string& codeset, bool toUtf8) {
    if (codeset != m_codeset) {
      Close();
      m_codeset = codeset;
    }
    iconv_t& slot = toUtf8 ? m_toUtf8 : m_fromUtf8;
    if (slot == Invalid()) {
      slot = toUtf8 ? iconv_open("UTF-8", codeset.c_str()) : iconv_open(codeset.c_str(), "UTF-8");
    }
    if (slot != Invalid()) iconv(slot, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    return slot;
  }

 private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
  void Close() {
    if (m_toUtf8 != Invalid()) iconv_close(m_toUtf8);
    if (m_fromUtf8 != Invalid()) iconv_close(m_fromUtf8);
    m_toUtf8 = m_fromUtf8 = Invalid();
  }
  std::string m_codeset;
  iconv_t m_toUtf8 = Invalid();
  iconv_t m_fromUtf8 = Invalid();
};

ConverterCache& Converters() {
  thread_local ConverterCache cache;
  return cache;
}

// Shift-JIS is read as code page 932, by its own steps (shift_jis.h).
bool ActiveIsShiftJis() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && posix::NamesShiftJis(codeset);
}

// One character of code page 932; false when it is broken or unassigned.
bool DecodeCp932Char(const char* text, std::size_t length, std::uint32_t& codePoint, std::size_t& consumed) {
  const std::size_t bytes = posix::Cp932CharLength(text, length);
  const iconv_t cd = Converters().Get(posix::kCodePage932, true);
  if (bytes == 0 || cd == reinterpret_cast<iconv_t>(-1)) return false;
  char utf8[8];
  char* in = const_cast<char*>(text);
  std::size_t inLeft = bytes;
  char* out = utf8;
  std::size_t outLeft = sizeof utf8;
  if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  std::size_t decoded = 0;
  codePoint = DecodeUtf8(utf8, sizeof utf8 - outLeft, decoded);
  consumed = bytes;
  return codePoint != kInvalidCodePoint;
}

// Runs iconv over the whole input; on a byte it cannot take, appends the
// replacement and skips what skipLength says.
template <typename SkipLength>
std::string Convert(iconv_t cd, std::string_view input, const char* replacement, SkipLength skipLength) {
  std::string out;
  out.resize(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  std::size_t used = 0;
  while (inLeft > 0) {
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    used = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {
      // EILSEQ or EINVAL (a sequence cut off at the end)
      const std::size_t skip = skipLength(in, inLeft);
      in += skip;
      inLeft -= skip;
      out.resize(used);
      out += replacement;
      used = out.size();
      out.resize(used + inLeft * 2 + 16);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // Flush a stateful encoding's shift sequence.
  for (;;) {
    out.resize(used + 16);
    char* outPtr = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    used = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1) || errno != E2BIG) break;
  }
  out.resize(used);
  return out;
}

}  // namespace

CodePageKind QueryCodePage(std::string& codesetName) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0' || NamesUtf8(codeset)) return CodePageKind::Utf8;
  codesetName = posix::NamesShiftJis(codeset) ? posix::kCodePage932 : codeset;
  return MB_CUR_MAX == 1 ? CodePageKind::SingleByte : CodePageKind::MultiByte;
}

std::size_t MultiByteLength(const char* text, std::size_t length) {
  if (ActiveIsShiftJis()) return posix::Cp932CharLength(text, length);
  std::mbstate_t state{};
  const std::size_t n = std::mbrlen(text, length, &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return 0;
  return n == 0 ? 1 : n;
}

bool DecodeChar(const char* text, std::size_t length, std::uint32_t& codePoint, std::size_t& consumed) {
  if (ActiveIsShiftJis()) return DecodeCp932Char(text, length, codePoint, consumed);
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, text, length, &state);
  if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return false;
  consumed = n == 0 ? 1 : n;
  codePoint = static_cast<std::uint32_t>(wide);
  return true;
}

std::uint32_t FoldUnicode(std::uint32_t codePoint) {
  const locale_t locale = Utf8Locale();
  const auto wide = static_cast<wint_t>(codePoint);
  return static_cast<std::uint32_t>(locale != static_cast<locale_t>(nullptr) ? towlower_l(wide, locale)
                                                                             : std::towlower(wide));
}

unsigned char ChangeByteCase(unsigned char byte, bool toUpper) {
  return static_cast<unsigned char>(toUpper ? std::toupper(byte) : std::tolower(byte));
}

std::string ConvertToUtf8(const std::string& codeset, std::string_view text) {
  const iconv_t cd = Converters().Get(codeset, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) return SanitizeUtf8(text);
  return Convert(cd, text, "\xEF\xBF\xBD", [](const char*, std::size_t) { return std::size_t{1}; });
}

namespace {

std::string FromUtf8With(iconv_t cd, std::string_view utf8) {
  return Convert(cd, utf8, "?", [](const char* at, std::size_t left) {
    std::size_t consumed = 1;
    DecodeUtf8(at, left, consumed);
    return consumed;
  });
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::string ConvertFromUtf8(const std::string& codeset, std::string_view utf8) {
  const iconv_t cd = Converters().Get(codeset, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  std::string bytes = FromUtf8With(cd, utf8);
  if (IsAscii(utf8) || ConvertToUtf8(codeset, bytes) == utf8) return bytes;
  // A character the code page holds only as another one (glibc's CP932
  // writes the yen sign as 0x5C, a backslash) is one it cannot hold, as
  // Windows converts without best fit: each such one becomes '?'.
  bytes.clear();
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t consumed = 1;
    DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    const std::string_view one = utf8.substr(i, consumed);
    const std::string converted = FromUtf8With(Converters().Get(codeset, false), one);
    bytes += one.size() == 1 || ConvertToUtf8(codeset, converted) == one ? converted : "?";
    i += consumed;
  }
  return bytes;
}

}  // namespace kelmshore::detail::os
