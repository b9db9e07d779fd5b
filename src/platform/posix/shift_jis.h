// Shift-JIS as the programs know it: code page 932, where 0x5C is a
// backslash and 0x7E a tilde, and the rows NEC and IBM added are
// characters. glibc's SHIFT_JIS is JIS X 0201 and 0208 alone (0x5C the
// yen sign, 0x7E the overline, those rows no characters); its CP932 is
// the code page.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelmshore::detail::posix {

inline constexpr char kCodePage932[] = "CP932";

// Whether a code set or a declared encoding names Shift-JIS, in any case.
inline bool NamesShiftJis(std::string_view name) {
  for (const std::string_view alias : {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "csshiftjis"}) {
    if (name.size() != alias.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      const char c = name[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == alias[i];
    }
    if (same) return true;
  }
  return false;
}

// Bytes of the code page 932 character at text, as Windows steps: a lead
// byte and its trail byte are one, assigned or not; 0 when a lead byte
// has no trail byte after it.
inline std::size_t Cp932CharLength(const char* text, std::size_t length) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) return 1;
  if (length < 2) return 0;
  const auto trail = static_cast<unsigned char>(text[1]);
  return (trail >= 0x40 && trail <= 0xFC && trail != 0x7F) ? 2 : 0;
}

}  // namespace kelmshore::detail::posix
