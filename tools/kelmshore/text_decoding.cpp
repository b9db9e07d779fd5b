#include "text_decoding.h"

#include "html_report.h"

#include <climits>

namespace kelmshore::tool {
namespace {

// The length of the well-formed UTF-8 sequence at text[at], with its code
// point; 0 when the bytes there are not one.
std::size_t Utf8Sequence(const std::string& text, std::size_t at, std::uint32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

CharacterReader::CharacterReader(const std::string& text) : m_text(text), m_utf8(ActiveCharset() == "UTF-8") {}

Character CharacterReader::Next() {
  m_last = m_at;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (m_utf8) {
    length = Utf8Sequence(m_text, m_at, code);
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
