/*
 * Steps through, compares, changes case in and converts text in the thread's active code page.
 * ASCII bytes and UTF-8 are mostly handled here, while other code pages and Unicode folding go to
 * the os functions. Nothing is cached between calls: the code page is asked for again, so a locale
 * change takes effect at the next call. Loops advance by the length a decoder reports, which is 1
 * for a broken sequence, so they move on through bad input too.
 */
#include "platform/codepage.h"

#include "platform/codepage_os.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

int AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// A broken byte sorts after every character, by its own value.
std::uint32_t BrokenByteKey(unsigned char byte) { return 0x110000u + byte; }

// Gives the sort key of the character at text and sets consumed to its length. Keys of valid
// characters are folded Unicode values, so they compare alike whatever code page they came from.
// length must be at least 1, as the first byte is read in any case.
std::uint32_t FoldedCharAt(CodePageKind kind, const char* text, std::size_t length, std::size_t& consumed) {
  std::uint32_t codePoint = 0;
  if (kind == CodePageKind::Utf8) {
    codePoint = DecodeUtf8(text, length, consumed);
    if (codePoint == kInvalidCodePoint) return BrokenByteKey(static_cast<unsigned char>(*text));
    return os::FoldUnicode(codePoint);
  }
  if (!os::DecodeChar(text, length, codePoint, consumed)) {
    // Set here so that the caller's index moves on by one byte whatever the failed call left in
    // consumed.
    consumed = 1;
    return BrokenByteKey(static_cast<unsigned char>(*text));
  }
  return os::FoldUnicode(codePoint);
}

}  // namespace

std::uint32_t FoldCodePoint(std::uint32_t codePoint) { return os::FoldUnicode(codePoint); }

CodePageKind ActiveCodePageKind() {
  std::string ignored;
  return os::QueryCodePage(ignored);
}

std::size_t CharLength(CodePageKind kind, const char* text, std::size_t length) {
  const auto lead = static_cast<unsigned char>(*text);
  // At the start of a character, a byte below 0x80 stands alone in every kind, so ASCII text costs
  // no decoding or OS call.
  if (lead < 0x80 || kind == CodePageKind::SingleByte) return 1;
  if (kind == CodePageKind::Utf8) {
    std::size_t consumed = 1;
    DecodeUtf8(text, length, consumed);
    return consumed;
  }
  const std::size_t n = os::MultiByteLength(text, length);
  // 0 means broken or incomplete; returning it would stall callers that add the result to their
  // index.
  return n == 0 ? 1 : n;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  // Asked for at the first non-ASCII byte: names and keywords rarely have one.
  bool known = false;
  CodePageKind kind = CodePageKind::Utf8;
  // Two indexes, because characters that fold alike may differ in byte length.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    // Equal ASCII bytes need no folding: the usual case when names match.
    if (ca == cb && ca < 0x80) {
      ++i;
      ++j;
      continue;
    }
    if (ca < 0x80 && cb < 0x80) {
      // Folding to lower case also decides the order against punctuation: '_' (95) sorts before
      // 'B', which counts as 'b' (98).
      const int d = AsciiLower(ca) - AsciiLower(cb);
      if (d != 0) return d < 0 ? -1 : 1;
      ++i;
      ++j;
      continue;
    }
    if (!known) {
      kind = ActiveCodePageKind();
      known = true;
    }
    // An ASCII side is not decoded and keeps length 1; its lower-case value is on the same scale
    // as the folded Unicode values.
    std::size_t la = 1;
    std::size_t lb = 1;
    const std::uint32_t fa = ca < 0x80 ? static_cast<std::uint32_t>(AsciiLower(ca))
                                       : FoldedCharAt(kind, a.data() + i, a.size() - i, la);
    const std::uint32_t fb = cb < 0x80 ? static_cast<std::uint32_t>(AsciiLower(cb))
                                       : FoldedCharAt(kind, b.data() + j, b.size() - j, lb);
    if (fa != fb) return fa < fb ? -1 : 1;
    i += la;
    j += lb;
  }
  // All compared characters were equal, so the string with bytes left over is the greater: "ab"
  // against "abc" gives -1.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void ChangeCase(std::string& text, bool toUpper) {
  const CodePageKind kind = ActiveCodePageKind();
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (toUpper && c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - ('a' - 'A'));
      if (!toUpper && c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c + ('a' - 'A'));
      ++i;
    } else if (kind == CodePageKind::SingleByte) {
      text[i] = static_cast<char>(os::ChangeByteCase(c, toUpper));
      ++i;
    } else {
      // Skipped whole, since a trail byte can have the value of an ASCII letter: in Shift-JIS it
      // may be 0x61, the same as 'a'.
      i += CharLength(kind, text.data() + i, text.size() - i);
    }
  }
}

std::uint32_t DecodeUtf8(const char* text, std::size_t length, std::size_t& consumed) {
  // Set before any check, so every failing return reports one byte and the caller can resume at
  // the next.
  consumed = 1;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = s[0];
  if (lead < 0x80) return lead;
  std::size_t need = 0;
  std::uint32_t value = 0;
  std::uint32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1Fu;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0Fu;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07u;
    minimum = 0x10000;
  } else {
    return kInvalidCodePoint;
  }
  if (length < need + 1) return kInvalidCodePoint;
  // Each trail byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
  for (std::size_t k = 1; k <= need; ++k) {
    if ((s[k] & 0xC0u) != 0x80u) return kInvalidCodePoint;
    value = (value << 6) | (s[k] & 0x3Fu);
  }
  // Catches what the lead byte alone lets through: E0 80 80 gives 0 (overlong), ED A0 80 gives
  // 0xD800 (surrogate) and F4 90 80 80 gives 0x110000 (too large).
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalidCodePoint;
  consumed = need + 1;
  return value;
}

// Writes the shortest form without checking cp, so the caller must rule out surrogates and
// kInvalidCodePoint. For example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string SanitizeUtf8(std::string_view text) {
  // Most text is ASCII or already valid: check before building a new copy,
  // eight bytes at a time while no byte has its high bit set.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    // Everything before i is ASCII, so i is a character boundary from which the next loop can
    // decode.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t consumed = 1;
    if (DecodeUtf8(text.data() + i, text.size() - i, consumed) == kInvalidCodePoint) break;
    i += consumed;
  }
  if (i == text.size()) return std::string(text);

  std::string out(text.substr(0, i));
  while (i < text.size()) {
    std::size_t consumed = 1;
    if (static_cast<unsigned char>(text[i]) < 0x80 ||
        DecodeUtf8(text.data() + i, text.size() - i, consumed) != kInvalidCodePoint) {
      out.append(text.data() + i, consumed);
    } else {
      // One U+FFFD for each broken byte: a text ending in the cut-off sequence E2 82 gets two.
      out += kReplacementUtf8;
    }
    i += consumed;
  }
  return out;
}

std::string ToUtf8(std::string_view text) {
  std::string codeset;
  // UTF-8 needs no conversion, but it is still sanitized so that the result is valid UTF-8.
  if (os::QueryCodePage(codeset) == CodePageKind::Utf8) return SanitizeUtf8(text);
  return os::ConvertToUtf8(codeset, text);
}

std::string FromUtf8(std::string_view utf8) {
  std::string codeset;
  if (os::QueryCodePage(codeset) == CodePageKind::Utf8) return SanitizeUtf8(utf8);
  return os::ConvertFromUtf8(codeset, utf8);
}

}  // namespace kelmshore::detail
