// A document loaded from a file whose tree is built only when first looked
// at: a reader that took what it needed straight from the text leaves the
// tree to whoever asks for it.
#pragma once

#include "xml/parser.h"
#include "xml/tree.h"

#include <memory>
#include <string>
#include <string_view>

namespace kelmshore::detail {

// Reads a whole document's text in place of the tree the load would build.
// False when it gives up, or when the text is not for it: the load then
// builds the tree as always. Read sees the text exactly as the parser would.
class TextReader {
 public:
  // text: UTF-8, past a mark; readAs: the encoding named by the
  // declaration, which must name it; preserveWhiteSpace: the load's setting.
  virtual bool Read(std::string_view text, const std::string& readAs, bool preserveWhiteSpace) = 0;

 protected:
  ~TextReader() = default;
};

// What a tree stands for until looked at: the file's bytes, parsed then
// with the load's setting, exactly as the load would have.
std::unique_ptr<DeferredContent> DeferredLoad(FileBytes bytes, bool preserveWhiteSpace);

}  // namespace kelmshore::detail
