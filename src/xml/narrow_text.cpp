#include "xml/narrow_text.h"

#include "platform/codepage.h"
#include "platform/file_name_text.h"
#include "xml/node_objects.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace kelmshore::detail {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// High bits where a byte of word is zero; exact as a test for any.
std::uint64_t ZeroBytes(std::uint64_t word) { return (word - kOnes) & ~word; }

// High bits where a byte is non-ASCII, '\\' or '~'; with controls set,
// also where it is below 0x20.
std::uint64_t Refused(std::uint64_t word, bool controls) {
  std::uint64_t hits = word | ZeroBytes(word ^ (kOnes * '\\')) | ZeroBytes(word ^ (kOnes * '~'));
  if (controls) hits |= (word - kOnes * 0x20) & ~word;
  return hits & kHighs;
}

bool IsRefused(unsigned char c, bool controls) { return c >= 0x80 || c == '\\' || c == '~' || (controls && c < 0x20); }

std::uint64_t WordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

bool PassesAll(std::string_view text, bool controls) {
  const std::size_t size = text.size();
  if (size < 4) {
    for (const char c : text) {
      if (IsRefused(static_cast<unsigned char>(c), controls)) return false;
    }
    return true;
  }
  if (size < 8) {
    // Two overlapping halves make one word of the short text.
    std::uint32_t head, tail;
    std::memcpy(&head, text.data(), 4);
    std::memcpy(&tail, text.data() + size - 4, 4);
    return Refused(head | static_cast<std::uint64_t>(tail) << 32, controls) == 0;
  }
#if defined(__SSE2__) && defined(__GNUC__)
  if (size >= 16) {
    // Sixteen at a time where the processor can; the last sixteen overlap
    // the ones before. Bytes from 0x80 on compare as negative: below zero,
    // and below a space where controls are refused too.
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i tilde = _mm_set1_epi8('~');
    const __m128i floor = _mm_set1_epi8(controls ? 0x20 : 0);
    const auto refused = [&](const char* at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, tilde)),
                                        _mm_cmplt_epi8(bytes, floor));
      return _mm_movemask_epi8(hits) != 0;
    };
    for (std::size_t i = 0; i + 16 < size; i += 16) {
      if (refused(text.data() + i)) return false;
    }
    return !refused(text.data() + size - 16);
  }
#endif
  // Eight bytes at a time; the last word overlaps the one before it.
  std::uint64_t refused = Refused(WordAt(text.data() + size - 8), controls);
  for (std::size_t i = 0; i + 8 < size && refused == 0; i += 8) refused = Refused(WordAt(text.data() + i), controls);
  return refused == 0;
}

// Portable ASCII without controls: UTF-8 and XML text as it stands.
bool IsPlainPortableAscii(std::string_view text) { return PassesAll(text, true); }

}  // namespace

bool IsPortableAscii(std::string_view text) { return PassesAll(text, false); }

NarrowToUtf8::NarrowToUtf8(const char* text, NarrowKind kind) : m_text(text == nullptr ? "" : text), m_view(m_text) {
  if (IsPortableAscii(m_view)) return;
  if (kind == NarrowKind::FileName) {
    m_converted = FileNameToUtf8(m_view);
  } else if (ActiveCodePageKind() == CodePageKind::Utf8) {
    return;
  } else {
    m_converted = ToUtf8(m_view);
  }
  m_text = m_converted.c_str();
  m_view = m_converted;
}

CString ToNarrow(std::string_view utf8) {
  if (IsPortableAscii(utf8)) return CString(utf8.data(), static_cast<int>(utf8.size()));
  return CString(FromUtf8(utf8));
}

NodeCore* NewElementFromNarrow(Tree& tree, const char* name) {
  if (name == nullptr) return nullptr;
  if (const char* known = tree.NameAt(name)) return MakeElement(tree, known);
  const std::string_view view(name);
  const char* checked = nullptr;
  if (IsPortableAscii(view)) {
    checked = tree.CheckedName(view);
    if (checked != nullptr) tree.RememberNameAt(name, checked);
  } else {
    const NarrowToUtf8 utf8(name);
    checked = tree.CheckedName(utf8.View());
  }
  return checked == nullptr ? nullptr : MakeElement(tree, checked);
}

NodeCore* NewElementNamed(Tree& tree, LiteralName name) {
  if (const char* known = tree.NameOf(name)) return MakeElement(tree, known);
  return NewElementFromNarrow(tree, name.c_str());
}

NodeCore* NewTextFromNarrow(Tree& tree, const char* text) {
  if (text == nullptr) text = "";
  // The shortest texts (numbers, flags) are measured and checked in one
  // pass; longer ones are measured first, then checked many bytes at a time.
  constexpr std::size_t kShort = 4;
  std::size_t size = 0;
  std::uint64_t key = 0;  // the ShortTextKey of what was measured
  for (; size < kShort && text[size] != '\0' && !IsRefused(static_cast<unsigned char>(text[size]), true); ++size) {
    key |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[size])) << (8 * size);
  }
  if (text[size] == '\0') {
    if (const char* shared = size != 0 ? tree.SharedText(key) : nullptr) return MakeStoredText(tree, shared);
    return NewText(tree, std::string_view(text, size));
  }
  const std::string_view view(text);
  if (size == kShort && IsPlainPortableAscii(view)) return NewText(tree, view);
  const NarrowToUtf8 utf8(text);
  return NewNode(tree, NODE_TEXT, {}, utf8.View());
}

}  // namespace kelmshore::detail
