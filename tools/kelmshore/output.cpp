#include "output.h"

#include <cstdio>

namespace kelmshore::tool {

std::string Printable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Quoted(const std::string& text) { return "\"" + Printable(text) + "\""; }

int Report(const Command& command, ExitCode code, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", command.FullName().c_str(), message.c_str());
  return code;
}

}  // namespace kelmshore::tool
