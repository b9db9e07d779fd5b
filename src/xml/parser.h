// Loading: pugixml parses, then the result is copied into a new tree. With
// the defaults of the DOM this stands in for: a DOCTYPE is refused, elements
// nest at most 256 deep, and there is exactly one root element.
#pragma once

#include "xml/tree.h"

#include <cstddef>
#include <memory>
#include <string>

namespace kelmshore::detail {

inline constexpr int kMaxElementDepth = 256;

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

// The bytes of a file (any encoding its declaration names); they are parsed in place.
ParseOutcome ParseDocument(FileBytes& file, bool preserveWhiteSpace);
// Text that is UTF-8 already, whatever a declaration in it says.
ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace);

// Reads a whole file; 0 or the OS error.
int ReadWholeFile(const std::string& path, FileBytes& bytes);

}  // namespace kelmshore::detail
