/*
 * Turns stored text into printable output and sends messages to stderr: Printable walks the text
 * one character at a time, and Quoted builds on it so that names inside a message get the same
 * treatment.
 */
#include "output.h"

#include "text_decoding.h"

#include <cstdio>

namespace kelmshore::tool {
namespace {

void AppendEscaped(std::string& shown, const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    char escaped[5];
    // The cast keeps a byte above 0x7f from being sign-extended, so 0x85 gives \x85; four
    // characters and the terminator fill the buffer exactly.
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(bytes[i]));
    shown += escaped;
  }
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (CharacterReader reader(text); !reader.AtEnd();) {
    const Character character = reader.Next();
    // A byte that is no character is shown as the byte it is.
    if (!character.valid || IsControl(character.code)) {
      AppendEscaped(shown, reader.LastBytes(), character.length);
    } else {
      shown.append(reader.LastBytes(), character.length);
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
