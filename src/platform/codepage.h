// The calling thread's active code page: its LC_CTYPE codeset. The plain C
// locale (ASCII) counts as UTF-8, since file names are UTF-8 by convention.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelmshore::detail {

enum class CodePageKind {
  Utf8,        // UTF-8, also for the C/POSIX locale
  SingleByte,  // every byte a character (CP1252, ISO-8859-x)
  MultiByte    // lead and trail bytes (Shift-JIS, EUC, GBK)
};

CodePageKind ActiveCodePageKind();

// Bytes of the character that starts at text (1 to 4, at most length; a
// broken sequence counts as one byte). length must be at least 1.
std::size_t CharLength(CodePageKind kind, const char* text, std::size_t length);

// Lower case of a Unicode value, the same in every locale.
std::uint32_t FoldCodePoint(std::uint32_t codePoint);

// Case-insensitive comparison in the active code page: <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);

// Upper or lower case of the single-byte characters of the active code page;
// multibyte characters stay as they are.
void ChangeCase(std::string& text, bool toUpper);

// Text between the active code page and UTF-8. Invalid input becomes U+FFFD
// on the way in; characters the code page cannot hold become '?' on the way out.
std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);

// UTF-8 helpers shared with the XML layer.
inline constexpr std::uint32_t kInvalidCodePoint = 0xFFFFFFFFu;
// Decodes one character (strict: no overlongs, surrogates or values past
// U+10FFFF); kInvalidCodePoint with length 1 for a broken sequence.
std::uint32_t DecodeUtf8(const char* text, std::size_t length, std::size_t& consumed);
void AppendUtf8(std::string& out, std::uint32_t codePoint);
// Replaces every broken sequence with U+FFFD.
std::string SanitizeUtf8(std::string_view text);

}  // namespace kelmshore::detail
