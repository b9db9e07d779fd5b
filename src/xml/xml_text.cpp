#include "xml/xml_text.h"

#include "platform/codepage.h"

#include <cstdint>
#include <cstring>

namespace kelmshore::detail {
namespace {

bool IsPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x80; }

bool IsNameStart(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The name characters past ASCII, as XML 1.0 (fifth edition) has them.
bool IsNameStartPastAscii(std::uint32_t c) {
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameCharPastAscii(std::uint32_t c) {
  return IsNameStartPastAscii(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// The characters of a name past ASCII (the caller checks the rest); one
// after the colon starts the local name.
bool IsNamePastAscii(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t consumed = 1;
    const std::uint32_t code = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    const bool starts = i == 0 || utf8[i - 1] == ':';
    if (code == kInvalidCodePoint || !(starts ? IsNameStartPastAscii(code) : IsNameCharPastAscii(code))) return false;
    i += consumed;
  }
  return true;
}

// True when none of the eight bytes is a control or non-ASCII.
bool IsPlainAsciiWord(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  // A byte below 0x20 borrows when 0x20 is taken from it; a high bit marks non-ASCII.
  return ((word - kOnes * 0x20) & ~word & kHighs) == 0 && (word & kHighs) == 0;
}

}  // namespace

bool IsXmlChar(std::uint32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

bool IsXmlText(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (utf8.size() - i >= 8 && IsPlainAsciiWord(utf8.data() + i)) {
      i += 8;
      continue;
    }
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (IsPlainAscii(c) || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    std::size_t consumed = 1;
    const std::uint32_t code = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    if (code == kInvalidCodePoint || !IsXmlChar(code)) return false;
    i += consumed;
  }
  return true;
}

bool CopyIfXmlText(std::string_view utf8, char* out) {
  const std::size_t size = utf8.size();
  std::size_t i = 0;
  if (size >= 8) {
    while (i + 8 <= size && IsPlainAsciiWord(utf8.data() + i)) i += 8;
    // A short tail is checked as the last eight bytes, which overlap those before.
    if (i + 8 > size && IsPlainAsciiWord(utf8.data() + size - 8)) i = size;
  }
  // The rest is rare enough (non-ASCII, a control, a short text) to check apart.
  if (i < size && !IsXmlText(utf8.substr(i))) return false;
  std::memcpy(out, utf8.data(), size);
  return true;
}

std::string ToXmlText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t consumed = 1;
    const std::uint32_t code = DecodeUtf8(utf8.data() + i, utf8.size() - i, consumed);
    if (code == kInvalidCodePoint || !IsXmlChar(code)) {
      AppendUtf8(out, 0xFFFD);
    } else {
      out.append(utf8.data() + i, consumed);
    }
    i += consumed;
  }
  return out;
}

namespace {

// A name as namespaces read it (libxml2, and the DOM this stands in for):
// at most one colon, between a prefix and a local name.
bool IsQualifiedName(std::string_view utf8) {
  const std::size_t colon = utf8.find(':');
  if (colon == std::string_view::npos) return true;
  if (colon == 0 || colon + 1 == utf8.size() || utf8.find(':', colon + 1) != std::string_view::npos) return false;
  return IsNameStart(static_cast<unsigned char>(utf8[colon + 1]));
}

}  // namespace

bool IsXmlName(std::string_view utf8) {
  if (utf8.empty() || !IsNameStart(static_cast<unsigned char>(utf8[0])) || !IsQualifiedName(utf8)) return false;
  bool ascii = true;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsNameChar(byte)) return false;
    ascii = ascii && byte < 0x80;
  }
  // Only the characters past ASCII need decoding.
  return ascii || IsNamePastAscii(utf8);
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

bool IsUtf8Name(std::string_view name) {
  return name.empty() || EqualsAsciiNoCase(name, "utf-8") || EqualsAsciiNoCase(name, "utf8");
}

}  // namespace kelmshore::detail
