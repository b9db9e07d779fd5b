// Our parser beside libxml2, strict and offline, on the same UTF-8 text
// (for libxml2 with the characters XML cannot hold made U+FFFD, as ours
// reads them): each takes it or refuses it, and what both take must read
// as the same tree. libxml2 reads a DTD, which we refuse, and requires a
// namespace name to be a URI, which we do not: such inputs are not
// compared. Its namespace errors, and its warning for a version that
// XML 1.0 does not allow, count as refusals, though it carries on.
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
