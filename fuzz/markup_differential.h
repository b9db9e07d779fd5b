// Our parser beside libxml2, strict and offline, on the same UTF-8 text:
// each takes it or refuses it, and what both take must read as the same
// tree. libxml2 reads a DTD, which we refuse, checks namespaces, which we
// leave to the names' shape, and stops at a zero byte after the root, which
// we refuse: such inputs are not compared.
#pragma once

#include <string>
#include <string_view>

namespace kelmshore::fuzz {

struct MarkupVerdict {
  bool comparable = true;  // false where the two parsers are meant to part ways
  bool ours = false;       // our parser took the text
  bool theirs = false;     // libxml2 took it
  std::string ourReason;   // why ours refused it
  std::string ourTree;     // each tree as canonical text, when taken
  std::string theirTree;
};

MarkupVerdict CompareWithLibxml2(std::string_view utf8);

}  // namespace kelmshore::fuzz
