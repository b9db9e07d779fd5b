#include "text_decoding.h"

#include "html_report.h"
#include "platform/codepage.h"

#include <climits>

namespace kelmshore::tool {

CharacterReader::CharacterReader(const std::string& text) : m_text(text), m_utf8(ActiveCharset() == "UTF-8") {}

Character CharacterReader::Next() {
  m_last = m_at;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (m_utf8) {
    // The library's own strict decoder: no overlongs, surrogates or values past U+10FFFF.
    code = detail::DecodeUtf8(m_text.data() + m_at, m_text.size() - m_at, length);
    if (code == detail::kInvalidCodePoint) length = 0;
  } else {
    wchar_t wide = 0;
    length = std::mbrtowc(&wide, m_text.data() + m_at, m_text.size() - m_at, &m_state);
    if (length == 0) length = 1;  // a zero byte
    if (length > MB_LEN_MAX) {
      length = 0;
      m_state = std::mbstate_t{};
    }
    code = static_cast<std::uint32_t>(wide);  // glibc's wchar_t is the code point
  }
  if (length == 0) {
    ++m_at;
    return {1, false, 0};
  }
  m_at += length;
  return {length, true, code};
}

}  // namespace kelmshore::tool
