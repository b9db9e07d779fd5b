// Loading: the bytes become UTF-8 (by a UTF-16 mark or first '<', else
// from the encoding the declaration names), then our own strict parser
// (markup_parser.h) builds the tree as it reads. With the defaults of the
// DOM this stands in for: a DOCTYPE is refused, elements nest at most 256
// deep, and there is exactly one root element.
#pragma once

#include "xml/tree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelmshore::detail {

inline constexpr int kMaxElementDepth = 256;
// The error of every document that is not well formed.
inline constexpr long kParseFailed = static_cast<long>(0xC00CE500L);

// Where a load failed: the line and the column (from 1, the column in
// characters), the byte offset in the text as parsed (UTF-8), and the text
// of the line (UTF-8, at most kMaxSourceText bytes of it). All 0 and empty
// when the failure has no place (an encoding that cannot be read).
struct ParsePosition {
  long line = 0;
  long linepos = 0;
  long filepos = 0;
  std::string srcText;
};
inline constexpr std::size_t kMaxSourceText = 1024;

struct ParseOutcome {
  Tree* tree = nullptr;  // held once for the caller on success
  long errorCode = 0;    // an HRESULT-style code, 0 on success
  std::string reason;    // UTF-8
  ParsePosition position;
};

// The position of the byte at offset in the UTF-8 text.
ParsePosition PositionIn(std::string_view text, std::size_t offset);

// The bytes of a file. The memory is not cleared before the read fills it:
// a large log would be written twice.
class FileBytes {
 public:
  void Allocate(std::size_t size) {
    m_bytes.reset(new char[size]);
    m_size = size;
  }
  void Shorten(std::size_t size) { m_size = size < m_size ? size : m_size; }
  char* Data() const { return m_bytes.get(); }
  std::size_t Size() const { return m_size; }

 private:
  std::unique_ptr<char[]> m_bytes;
  std::size_t m_size = 0;
};

// True when ParseDocument parses file's bytes as they are, as UTF-8: text
// is then what it parses (past a mark), and encoding what the declaration
// names, which the parse checks the declaration against.
bool Utf8AsRead(const FileBytes& file, std::string_view& text, std::string& encoding);
// The bytes of a file (any encoding its declaration names); UTF-8 is parsed where it was read.
ParseOutcome ParseDocument(FileBytes& file, bool preserveWhiteSpace);
// Text that is UTF-8 already, whatever a declaration in it says.
ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace);

// Reads a whole file; 0 or the OS error.
int ReadWholeFile(const std::string& path, FileBytes& bytes);

}  // namespace kelmshore::detail
