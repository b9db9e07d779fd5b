/*
 * Carries file names to UTF-8 and back while keeping bytes that have no faithful conversion. On
 * the way out, text that fails to decode or to convert back identically is escaped byte by byte.
 * On the way in, FileNameFromUtf8 uses FileNameEscapeAt to find those escapes, restores their
 * bytes and converts the runs between them.
 */
#include "platform/file_name_text.h"

#include "platform/codepage.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

// Each byte as the three bytes UTF-8 would take for its code point, which
// DecodeUtf8 (strict) never reads as a character.
void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    // Byte 0xFF becomes U+DCFF, written as ED B3 BF.
    const std::uint32_t point = kFileNameEscapeBase + static_cast<unsigned char>(c);
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// UTF-8 code page: valid sequences pass, every other byte is escaped.
std::string Utf8NameToUtf8(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::size_t consumed = 1;
    if (DecodeUtf8(name.data() + i, name.size() - i, consumed) == kInvalidCodePoint) {
      AppendEscaped(out, name.substr(i, 1));
    } else {
      out.append(name.data() + i, consumed);
    }
    i += consumed;
  }
  return out;
}

bool ComesBack(std::string_view bytes, const std::string& utf8) { return FromUtf8(utf8) == bytes; }

}  // namespace

// at must not exceed the size, since the subtraction is unsigned and would wrap.
int FileNameEscapeAt(std::string_view utf8, std::size_t at) {
  if (utf8.size() - at < 3 || utf8[at] != '\xED') return -1;
  const auto second = static_cast<unsigned char>(utf8[at + 1]);
  const auto third = static_cast<unsigned char>(utf8[at + 2]);
  if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return -1;
  // ED B2 80 gives 0xDC80 and so byte 0x80. The range test is needed because ordinary characters
  // from U+D000 to U+D7FF start with ED too.
  const std::uint32_t point = 0xD000 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
  if (point < kFileNameEscapeBase || point > kFileNameEscapeBase + 0xFF) return -1;
  return static_cast<int>(point - kFileNameEscapeBase);
}

std::string FileNameToUtf8(std::string_view name) {
  const CodePageKind kind = ActiveCodePageKind();
  if (kind == CodePageKind::Utf8) return Utf8NameToUtf8(name);
  std::string whole = ToUtf8(name);
  // Converting the whole name at once is enough when it comes back unchanged; the slower loop runs
  // only for names that do not.
  if (ComesBack(name, whole)) return whole;
  // Character by character, escaping the ones that would not come back.
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = CharLength(kind, name.data() + i, name.size() - i);
    const std::string_view character = name.substr(i, length);
    const std::string utf8 = ToUtf8(character);
    if (ComesBack(character, utf8)) {
      out += utf8;
    } else {
      AppendEscaped(out, character);
    }
    i += length;
  }
  return out;
}

std::string FileNameFromUtf8(std::string_view utf8) {
  const void* lead = std::memchr(utf8.data(), '\xED', utf8.size());
  // Each escape starts with ED, so a name without that byte needs only the plain conversion.
  if (lead == nullptr) return FromUtf8(utf8);
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = static_cast<std::size_t>(static_cast<const char*>(lead) - utf8.data()); i < utf8.size();) {
    const int byte = FileNameEscapeAt(utf8, i);
    if (byte < 0) {
      ++i;
      continue;
    }
    // Text since the last escape is converted as one run, including any ED that starts no escape.
    // Adjacent escapes leave no run between them.
    if (i > run) out += FromUtf8(utf8.substr(run, i - run));
    out += static_cast<char>(byte);
    i += 3;
    run = i;
  }
  if (run < utf8.size()) out += FromUtf8(utf8.substr(run));
  return out;
}

}  // namespace kelmshore::detail
