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

namespace kelmshore::detail {

inline constexpr int kMaxElementDepth = 256;
// The error of every document that is not well formed.
inline constexpr long kParseFailed = static_cast<long>(0xC00CE500L);

struct ParseOutcome {
  Tree* tree = nullptr;  // held once for the caller on success
  long errorCode = 0;    // an HRESULT-style code, 0 on success
  std::string reason;    // UTF-8
};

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

// The bytes of a file (any encoding its declaration names); UTF-8 is parsed where it was read.
ParseOutcome ParseDocument(FileBytes& file, bool preserveWhiteSpace);
// Text that is UTF-8 already, whatever a declaration in it says.
ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace);

// Reads a whole file; 0 or the OS error.
int ReadWholeFile(const std::string& path, FileBytes& bytes);

}  // namespace kelmshore::detail
