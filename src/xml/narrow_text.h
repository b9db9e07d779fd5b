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

enum class NarrowKind {
  Text,     // what cannot be read becomes U+FFFD, in the DOM if not before
  FileName  // every byte comes back from the DOM's side (file_name_text.h)
};

// The text in UTF-8. Portable ASCII passes as it is, without asking for
// the code page, and so does other text in a UTF-8 code page (the DOM
// replaces what is broken); a name's broken bytes are escaped instead.
class NarrowToUtf8 {
 public:
  explicit NarrowToUtf8(const char* text, NarrowKind kind = NarrowKind::Text);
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
// The same for a name of the library's own: read only the first time.
NodeCore* NewElementNamed(Tree& tree, LiteralName name);
// A text node holding narrow text.
NodeCore* NewTextFromNarrow(Tree& tree, const char* text);

}  // namespace kelmshore::detail
