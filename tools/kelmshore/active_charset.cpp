/*
 * Names the character set of the current locale, taking an empty one or plain ASCII as UTF-8.
 */
#include "html_report.h"

#include <langinfo.h>

#include <cstring>

namespace kelmshore::tool {

std::string ActiveCharset() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) return "UTF-8";
  return codeset;
}

}  // namespace kelmshore::tool
