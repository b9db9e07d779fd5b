// Stored text taken apart into the characters of the active code page, for
// showing it safely and for writing it as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string>

namespace kelmshore::tool {

struct Character {
  std::size_t length;  // bytes, at least 1
  bool valid;          // false: one byte that is no character of the code page
  std::uint32_t code;  // its Unicode code point, when valid
};

// Reads the stored text in the calling thread's code page (the plain C
// locale counts as UTF-8, as it does in the library).
class CharacterReader {
 public:
  explicit CharacterReader(const std::string& text);
  bool AtEnd() const { return m_at >= m_text.size(); }
  // The character at the current place; moves past it.
  Character Next();
  // The bytes of the character Next gave last.
  const char* LastBytes() const { return m_text.data() + m_last; }

 private:
  const std::string& m_text;
  std::size_t m_at = 0;
  std::size_t m_last = 0;
  bool m_utf8;
  std::mbstate_t m_state{};
};

// C0 (with DEL) and C1 controls.
inline bool IsControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace kelmshore::tool
