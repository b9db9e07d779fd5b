// Narrow text of the wrapper calls (the active code page) on its way into
// the DOM, and nodes made from it directly: the processing log builds its
// whole document this way after every message.
#pragma once

#include "xml/tree.h"

#include <kelmshore/platform/cstring.h>

#include <string>
#include <string_view>

namespace kelmshore::detail {

// ASCII that every code page reads alike: Shift-JIS as the converter knows
// it reads '\\' and '~' as other characters.
bool IsPortableAscii(std::string_view text);

// The text in UTF-8. UTF-8 text passes as it is (the DOM replaces what is
// broken), and so does portable ASCII, without asking for the code page.
class NarrowToUtf8 {
 public:
  explicit NarrowToUtf8(const char* text);
  NarrowToUtf8(const NarrowToUtf8&) = delete;
  NarrowToUtf8& operator=(const NarrowToUtf8&) = delete;
  const char* c_str() const { return m_text; }
  std::string_view View() const { return m_view; }

 private:
  std::string m_converted;
  const char* m_text;
  std::string_view m_view;
};

// UTF-8 text of the DOM as narrow text of the active code page.
CString ToNarrow(std::string_view utf8);

// An element of the tree named by narrow text; null when the name is no XML name.
NodeCore* NewElementFromNarrow(Tree& tree, const char* name);
// A text node holding narrow text.
NodeCore* NewTextFromNarrow(Tree& tree, const char* text);

}  // namespace kelmshore::detail
