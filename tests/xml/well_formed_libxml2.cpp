/*
 * Reads the file with libxml2, offline; without its recover option a malformed file yields null,
 * which gives false.
 */
#include "xml_test_support.h"

#include <libxml/parser.h>

namespace kelmshore::test {

bool IsWellFormedFile(const std::string& path) {
  xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (document == nullptr) return false;
  xmlFreeDoc(document);
  return true;
}

}  // namespace kelmshore::test
