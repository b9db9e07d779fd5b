// An element name that the library's own code writes as a string literal.
// Its text is fixed when the library is built and cannot change at its
// address, so a tree that stored it once finds it again by the address
// alone; a caller's name may change between calls at the same address and
// is compared again each time (Tree::NameAt).
#pragma once

#include <cstddef>

namespace kelmshore::detail {

class LiteralName {
 public:
  // Implicit, so that a literal passes as it stands.
  template <std::size_t N>
  constexpr LiteralName(const char (&text)[N]) : m_text(text) {}
  // A buffer's text can change.
  template <std::size_t N>
  LiteralName(char (&text)[N]) = delete;

  constexpr const char* c_str() const { return m_text; }

 private:
  const char* m_text;
};

}  // namespace kelmshore::detail
