// The serializer: compact, no white space added. A document is written
// with exactly one declaration, its own "xml" instruction's.
#pragma once

#include "xml/tree.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelmshore::detail {

// Where a save's bytes go, a buffer's worth at a time: 0 or an error.
class OutputSink {
 public:
  virtual int Write(const char* data, std::size_t size) = 0;

 protected:
  ~OutputSink() = default;
};

// Where an output that grows to hold everything starts; it doubles as it fills.
constexpr std::size_t kFirstOutputSize = 4096;

// The output buffer of a serialization: appends without a string's
// bookkeeping on every small piece, and never clears memory it is about to
// write. Without a sink it grows to hold everything; with one it is handed
// on whenever it fills, so a save's buffer stays small and in cache.
class Output {
 public:
  explicit Output(std::size_t capacity) : m_owned(new char[capacity]), m_data(m_owned.get()), m_capacity(capacity) {}
  // Into the caller's buffer, which the sink empties whenever it fills.
  Output(char* buffer, std::size_t capacity, OutputSink& sink) : m_data(buffer), m_capacity(capacity), m_sink(&sink) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Output& append(std::string_view text) {
    if (text.size() > m_capacity - m_size) return Overflow(text);
    CopyBytes(m_data + m_size, text.data(), text.size());
    m_size += text.size();
    return *this;
  }
  Output& append(const char* text, std::size_t size) { return append(std::string_view(text, size)); }
  // Three pieces with one check for room: an element holding one text is
  // written so. The cursor is kept apart, as stores through a char pointer
  // would make the members be read again after each piece.
  Output& append(std::string_view a, std::string_view b, std::string_view c) {
    const std::size_t size = a.size() + b.size() + c.size();
    if (size > m_capacity - m_size) return append(a).append(b).append(c);
    char* to = m_data + m_size;
    m_size += size;
    CopyBytes(to, a.data(), a.size());
    to += a.size();
    CopyBytes(to, b.data(), b.size());
    CopyBytes(to + b.size(), c.data(), c.size());
    return *this;
  }
  void push_back(char c) {
    if (m_size == m_capacity) {
      Overflow(std::string_view(&c, 1));
      return;
    }
    m_data[m_size++] = c;
  }
  // Without a sink: all that was appended.
  std::string_view View() const { return std::string_view(m_data, m_size); }
  // Hands the buffer to the sink. The sink's first error is kept and
  // returned; after it nothing more is written.
  int Flush();

 private:
  Output& Overflow(std::string_view text);

  // Most pieces are names and short values: copied inline, without a call,
  // as two words that overlap where n is less than two of them.
  template <class Word>
  static void CopyEnds(char* to, const char* from, std::size_t n) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
  }
  static void CopyBytes(char* to, const char* from, std::size_t n) {
    if (n > 16) {
      std::memcpy(to, from, n);
    } else if (n >= 8) {
      CopyEnds<std::uint64_t>(to, from, n);
    } else if (n >= 4) {
      CopyEnds<std::uint32_t>(to, from, n);
    } else if (n > 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  std::unique_ptr<char[]> m_owned;  // without a sink
  char* m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity;
  OutputSink* m_sink = nullptr;
  int m_error = 0;
};

// Appends the node's UTF-8 text. False, with only part of it written, when
// an element lies more than maxDepth elements deep.
inline constexpr std::size_t kAnyDepth = static_cast<std::size_t>(-1);
bool SerializeInto(const NodeCore* node, Output& out, std::size_t maxDepth = kAnyDepth);
void Serialize(const NodeCore* node, std::string& out);

// XML text as the serializer writes it in text content, appended to out.
void AppendEscapedText(std::string_view text, std::string& out);

// The document's first "xml" instruction, which is its declaration, or null.
const NodeCore* FindDeclaration(const NodeCore* document);

}  // namespace kelmshore::detail
