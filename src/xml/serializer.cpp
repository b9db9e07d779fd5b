#include "xml/serializer.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

namespace kelmshore::detail {
namespace {

// What each byte needs in text (1) and in an attribute value (2).
struct EscapeTable {
  unsigned char need[256] = {};
  constexpr EscapeTable() {
    need[static_cast<unsigned char>('&')] = need[static_cast<unsigned char>('<')] = 3;
    need[static_cast<unsigned char>('>')] = need[static_cast<unsigned char>('\r')] = 3;
    need[static_cast<unsigned char>('"')] = need[static_cast<unsigned char>('\n')] = 2;
    need[static_cast<unsigned char>('\t')] = 2;
  }
};

constexpr EscapeTable kEscapes;

#if !(defined(__SSE2__) && defined(__GNUC__))
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

// High bits where a byte of word is zero; exact as a test for any.
std::uint64_t ZeroBytes(std::uint64_t word) { return (word - kOnes) & ~word & (kOnes * 0x80); }

// True when eight bytes of text may hold a byte text escapes: '<' and '>'
// differ in one bit, so one test finds both.
bool MayNeedTextEscape(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return (ZeroBytes(word ^ (kOnes * '&')) | ZeroBytes((word ^ (kOnes * '<')) & ~(kOnes * 0x02)) |
          ZeroBytes(word ^ (kOnes * '\r'))) != 0;
}
#endif

// Where the first byte from `from` on is one that text escapes, or the size.
std::size_t NextTextEscape(std::string_view text, std::size_t from) {
  const char* data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__) && defined(__GNUC__)
  // Sixteen bytes at a time where the processor can; messages are mostly
  // long runs of plain text.
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i angle = _mm_set1_epi8('>');
  const __m128i two = _mm_set1_epi8(2);
  const __m128i cr = _mm_set1_epi8('\r');
  for (; size - i >= 16; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, cr)),
                                      _mm_cmpeq_epi8(_mm_or_si128(bytes, two), angle));
    const int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#else
  while (size - i >= 8 && !MayNeedTextEscape(data + i)) i += 8;
#endif
  while (i < size && (kEscapes.need[static_cast<unsigned char>(data[i])] & 1) == 0) ++i;
  return i;
}

// The reference written for a byte that text or an attribute escapes.
std::string_view EscapeOf(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\r': return "&#13;";
    case '\n': return "&#10;";
    default: return "&#9;";
  }
}

// Text escapes '&', '<', '>' and CR; at is where the first of them is.
void AppendEscapedText(Output& out, std::string_view text, std::size_t at) {
  std::size_t start = 0;
  for (; at < text.size(); at = NextTextEscape(text, start)) {
    out.append(text.data() + start, at - start).append(EscapeOf(text[at]));
    start = at + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

void AppendText(Output& out, std::string_view text) { AppendEscapedText(out, text, NextTextEscape(text, 0)); }

// An attribute value escapes '"', LF and tab too, which attribute
// normalisation would turn into spaces; CR, as in text, so that a reader's
// line-end handling keeps it.
void AppendAttributeValue(Output& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((kEscapes.need[static_cast<unsigned char>(text[i])] & 2) == 0) continue;
    out.append(text.data() + start, i - start).append(EscapeOf(text[i]));
    start = i + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

// Comments, instructions and CDATA cannot escape; the sequences that would
// end them early are broken up instead, so the file stays well-formed.
void AppendBroken(Output& out, std::string_view text, std::string_view forbidden, std::string_view replacement) {
  std::size_t start = 0;
  for (std::size_t at = text.find(forbidden); at != std::string_view::npos; at = text.find(forbidden, start)) {
    out.append(text.data() + start, at - start);
    out.append(replacement);
    start = at + forbidden.size();
  }
  out.append(text.data() + start, text.size() - start);
}

void AppendComment(Output& out, std::string_view text) {
  out.append("<!--");
  // "--" becomes "- -"; a run of dashes keeps a space between each pair.
  char previous = '\0';
  for (const char c : text) {
    if (c == '-' && previous == '-') out.push_back(' ');
    out.push_back(c);
    previous = c;
  }
  if (previous == '-') out.push_back(' ');
  out.append("-->");
}

std::string_view PseudoAttribute(std::string_view data, std::string_view name);

bool IsDeclaration(const NodeCore* node) { return node->type == NODE_PROCESSING_INSTRUCTION && NameOf(node) == "xml"; }

void AppendInstruction(Output& out, const NodeCore* node) {
  out.append("<?").append(NameOf(node));
  const std::string_view data = ValueOf(node);
  if (!data.empty()) {
    out.push_back(' ');
    AppendBroken(out, data, "?>", "? >");
  }
  out.append("?>");
}

// A declaration without a version would not load anywhere; it gets 1.0.
void AppendDeclaration(Output& out, const NodeCore* node) {
  const std::string_view data = ValueOf(node);
  if (!PseudoAttribute(data, "version").empty()) {
    AppendInstruction(out, node);
    return;
  }
  out.append("<?xml version=\"1.0\"");
  if (!data.empty()) {
    out.push_back(' ');
    AppendBroken(out, data, "?>", "? >");
  }
  out.append("?>");
}

void AppendStartTag(Output& out, const ContainerCore* element) {
  const std::string_view name = StoredString(element->name);
  if (!element->hasAttributes && element->firstChild != nullptr) {
    out.append(StartTagOf(name));
    return;
  }
  out.push_back('<');
  out.append(name);
  for (const NodeCore* a = FirstAttribute(element); a != nullptr; a = a->next) {
    out.push_back(' ');
    out.append(NameOf(a));
    out.append("=\"");
    AppendAttributeValue(out, ValueOf(a));
    out.push_back('"');
  }
  out.append(element->firstChild != nullptr ? ">" : "/>");
}

void AppendLeaf(Output& out, const NodeCore* node) {
  switch (node->type) {
    case NODE_TEXT: AppendText(out, ValueOf(node)); break;
    case NODE_CDATA_SECTION:
      out.append("<![CDATA[");
      AppendBroken(out, ValueOf(node), "]]>", "]]]]><![CDATA[>");
      out.append("]]>");
      break;
    case NODE_COMMENT: AppendComment(out, ValueOf(node)); break;
    case NODE_PROCESSING_INSTRUCTION:
      if (!IsDeclaration(node)) AppendInstruction(out, node);  // one declaration only, at the top
      break;
    case NODE_ATTRIBUTE: AppendAttributeValue(out, ValueOf(node)); break;
    default: break;
  }
}

// The value of a pseudo-attribute in a declaration's data.
std::string_view PseudoAttribute(std::string_view data, std::string_view name) {
  for (std::size_t at = data.find(name); at != std::string_view::npos; at = data.find(name, at + 1)) {
    std::size_t i = at + name.size();
    while (i < data.size() && data[i] == ' ') ++i;
    if (i >= data.size() || data[i] != '=') continue;
    ++i;
    while (i < data.size() && data[i] == ' ') ++i;
    if (i >= data.size() || (data[i] != '"' && data[i] != '\'')) continue;
    const char quote = data[i];
    const std::size_t end = data.find(quote, i + 1);
    if (end == std::string_view::npos) return {};
    return data.substr(i + 1, end - i - 1);
  }
  return {};
}

}  // namespace

const NodeCore* FindDeclaration(const NodeCore* document) {
  for (const NodeCore* c = FirstChild(document); c != nullptr; c = c->next) {
    if (IsDeclaration(c)) return c;
  }
  return nullptr;
}

Output& Output::Overflow(std::string_view text) {
  if (m_sink != nullptr) {
    // The buffer is filled to the end each time, so the writes come in
    // whole pages.
    while (text.size() > m_capacity - m_size) {
      const std::size_t room = m_capacity - m_size;
      std::memcpy(m_data + m_size, text.data(), room);
      m_size = m_capacity;
      Flush();
      text.remove_prefix(room);
    }
    std::memcpy(m_data + m_size, text.data(), text.size());
    m_size += text.size();
    return *this;
  }
  std::size_t capacity = m_capacity * 2;
  if (capacity < m_size + text.size()) capacity = m_size + text.size();
  std::unique_ptr<char[]> data(new char[capacity]);
  std::memcpy(data.get(), m_data, m_size);
  std::memcpy(data.get() + m_size, text.data(), text.size());
  m_owned = std::move(data);
  m_data = m_owned.get();
  m_capacity = capacity;
  m_size += text.size();
  return *this;
}

int Output::Flush() {
  if (m_sink != nullptr && m_size > 0 && m_error == 0) m_error = m_sink->Write(m_data, m_size);
  if (m_sink != nullptr) m_size = 0;
  return m_error;
}

void Serialize(const NodeCore* node, std::string& target) {
  Output out(kFirstOutputSize);
  SerializeInto(node, out);
  target.append(out.View());
}

bool SerializeInto(const NodeCore* node, Output& out, std::size_t maxDepth) {
  if (node->type == NODE_DOCUMENT) {
    if (const NodeCore* declaration = FindDeclaration(node)) AppendDeclaration(out, declaration);
  } else if (node->type != NODE_ELEMENT) {
    if (IsDeclaration(node)) {
      AppendDeclaration(out, node);
    } else {
      AppendLeaf(out, node);
    }
    return true;
  }
  // Depth-first without recursion: a built tree may be arbitrarily deep.
  // The elements open around the one at hand are counted on the way, so
  // the depth costs no walk of its own.
  std::size_t open = 0;
  const NodeCore* at = node->type == NODE_ELEMENT ? node : AsContainer(node)->firstChild;
  while (at != nullptr) {
    if (at->type == NODE_ELEMENT) {
      if (open >= maxDepth) return false;
      const ContainerCore* element = AsContainer(at);
      const NodeCore* only = element->firstChild;
      if (only != nullptr && only == element->lastChild && only->type == NODE_TEXT && !element->hasAttributes) {
        // The commonest shape, written whole: an element holding one text.
        const std::string_view name = StoredString(element->name);
        const std::string_view text = StoredString(static_cast<const TextCore*>(only)->value);
        const std::size_t escape = NextTextEscape(text, 0);
        if (escape == text.size()) {
          out.append(StartTagOf(name), text, EndTagOf(name));
        } else {
          out.append(StartTagOf(name));
          AppendEscapedText(out, text, escape);
          out.append(EndTagOf(name));
        }
      } else {
        AppendStartTag(out, element);
        if (element->firstChild != nullptr) {
          ++open;
          at = element->firstChild;
          continue;
        }
      }
    } else if (at->type == NODE_TEXT) {
      AppendText(out, ValueOf(at));
    } else {
      AppendLeaf(out, at);
    }
    // Close the elements that end here and move on.
    while (at != node && at->next == nullptr) {
      at = ParentOf(at);
      if (at == node && node->type != NODE_ELEMENT) return true;
      --open;
      out.append(EndTagOf(StoredString(AsContainer(at)->name)));
    }
    if (at == node) return true;
    at = at->next;
  }
  return true;
}

void AppendEscapedText(std::string_view text, std::string& out) {
  std::size_t start = 0;
  for (std::size_t at = NextTextEscape(text, 0); at < text.size(); at = NextTextEscape(text, start)) {
    out.append(text.data() + start, at - start).append(EscapeOf(text[at]));
    start = at + 1;
  }
  out.append(text.data() + start, text.size() - start);
}

}  // namespace kelmshore::detail
