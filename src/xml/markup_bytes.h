// The byte classes the markup parsers read by: names, and the runs of
// text or attribute value that need no decoding.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "xml/xml_text.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace kelmshore::detail {

// The bytes a name may hold: ASCII name characters, and any byte past
// ASCII, the whole name being checked by IsXmlName then. A table: names
// are most of what a log's markup is.
struct NameBytes {
  bool is[256] = {};
  constexpr NameBytes() {
    for (int b = 0; b < 256; ++b) {
      is[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == ':' ||
              b == '-' || b == '.' || b >= 0x80;
    }
  }
};
inline constexpr NameBytes kNameBytes;

inline bool IsNameByte(char c) { return kNameBytes.is[static_cast<unsigned char>(c)]; }

// A read position in markup and the steps both markup readers take with it.
class MarkupCursor {
 protected:
  explicit MarkupCursor(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

  std::size_t Left() const { return static_cast<std::size_t>(m_end - m_at); }
  bool LooksAt(std::string_view literal) const {
    return Left() >= literal.size() && std::memcmp(m_at, literal.data(), literal.size()) == 0;
  }
  // Steps over white space; true when there was some.
  bool SkipSpace() {
    const char* start = m_at;
    while (m_at < m_end && IsXmlSpace(*m_at)) ++m_at;
    return m_at != start;
  }
  std::string_view ReadName() {
    const char* start = m_at;
    while (m_at < m_end && IsNameByte(*m_at)) ++m_at;
    return std::string_view(start, static_cast<std::size_t>(m_at - start));
  }
  // The text up to terminator, m_at then past it; false when there is none.
  bool ReadUntil(std::string_view terminator, std::string_view& text) {
    const std::string_view rest(m_at, Left());
    const std::size_t found = rest.find(terminator);
    if (found == std::string_view::npos) return false;
    text = rest.substr(0, found);
    m_at += found + terminator.size();
    return true;
  }

  const char* m_at;
  const char* m_end;
};

// The bytes text or an attribute value keeps as they are, with nothing to
// decode, check or change: printable ASCII but '&' in both and the ']' of
// a "]]>" in text; text keeps tab and LF, which a value makes spaces.
struct PlainBytes {
  bool text[256] = {};
  bool value[256] = {};
  constexpr PlainBytes() {
    for (int b = 0x20; b < 0x80; ++b) text[b] = value[b] = b != '&';
    text[int{']'}] = false;
    text[int{'\t'}] = text[int{'\n'}] = true;
    value[int{'<'}] = false;
  }
};
inline constexpr PlainBytes kPlainBytes;

// How many plain bytes data starts with; sixteen at a time where the
// processor can, as a text may be megabytes long.
template <bool kValue>
inline std::size_t PlainPrefix(std::string_view data) {
  const bool* plain = kValue ? kPlainBytes.value : kPlainBytes.text;
  std::size_t i = 0;
#if defined(__SSE2__) && defined(__GNUC__)
  // Bytes from 0x80 on compare as negative, below a space; a hit may still
  // be plain (tab, LF), which the table decides.
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i other = _mm_set1_epi8(kValue ? '<' : ']');
  while (i + 16 <= data.size()) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + i));
    const __m128i hits = _mm_or_si128(_mm_cmplt_epi8(bytes, space),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, other)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask == 0) {
      i += 16;
      continue;
    }
    i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    if (!plain[static_cast<unsigned char>(data[i])]) return i;
    ++i;
  }
#endif
  while (i < data.size() && plain[static_cast<unsigned char>(data[i])]) ++i;
  return i;
}

}  // namespace kelmshore::detail
