#include "xml_test_support.h"

#include <pugixml.hpp>

namespace kelmshore::test {

// pugixml checks less than libxml2 (it reads no DTD and lets some
// characters pass), so this proves less: the file parses, with its
// declaration, as one document with one root.
bool IsWellFormedFile(const std::string& path) {
  pugi::xml_document document;
  const pugi::xml_parse_result result =
      document.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype);
  if (!result) return false;
  int roots = 0;
  for (const pugi::xml_node& node : document.children()) roots += node.type() == pugi::node_element ? 1 : 0;
  return roots == 1;
}

}  // namespace kelmshore::test
