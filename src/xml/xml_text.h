// Text that XML 1.0 can hold. Whatever enters the DOM goes through here, so
// that whatever is saved loads back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelmshore::detail {

// True for a character XML 1.0 allows (a character reference may name no other).
bool IsXmlChar(std::uint32_t code);
// True when every character is one XML 1.0 allows (valid UTF-8; no
// controls but tab, LF and CR; no U+FFFE or U+FFFF).
bool IsXmlText(std::string_view utf8);
// Copies utf8 to out (room for utf8.size() bytes) in the same pass that
// checks it; false, with out partly written, when it is not XML text.
bool CopyIfXmlText(std::string_view utf8, char* out);
// Each broken sequence and each character XML cannot hold becomes U+FFFD.
std::string ToXmlText(std::string_view utf8);

// XML's white space: space, tab, LF, CR.
inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// An XML name: a letter, '_' or ':' first, then also digits, '.' and '-';
// past ASCII, the name characters of XML 1.0 (fifth edition). At most one
// colon, with a name on each side, as namespaces have it.
bool IsXmlName(std::string_view utf8);

// ASCII letters compared without case, as encoding names and the "xml"
// target are.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
// True when name means UTF-8 (or names nothing).
bool IsUtf8Name(std::string_view name);

}  // namespace kelmshore::detail
