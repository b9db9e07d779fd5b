/*
 * Turns stored bytes into JSON values and prints documents. StoredText decodes to UTF-8 and, if
 * any character had to be replaced, returns an object with the original bytes in hexadecimal
 * beside the text, so nothing is lost.
 */
#include "json_output.h"

#include "platform/codepage.h"
#include "text_decoding.h"

#include <cstdio>

namespace kelmshore::tool {
namespace {

std::string Hexadecimal(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    char pair[3];
    // Without the cast, a signed char holding E9 would widen to ffffffe9, of which the buffer
    // keeps only ff.
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

}  // namespace

std::vector<Option> WithJsonOption(std::vector<Option> options) {
  options.push_back({"--json", nullptr, "print one JSON document instead (its shape: man kelmshore)"});
  return options;
}

Json StoredText(const std::string& stored) {
  std::string text;
  bool exact = true;
  for (CharacterReader reader(stored); !reader.AtEnd();) {
    const Character character = reader.Next();
    const bool encodable = character.valid && character.code <= 0x10FFFF &&
                           !(character.code >= 0xD800 && character.code <= 0xDFFF);
    exact = exact && encodable;
    detail::AppendUtf8(text, encodable ? character.code : 0xFFFD);
  }
  if (exact) return text;
  return Json{{"text", text}, {"bytes", Hexadecimal(stored)}};
}

void PrintJson(const Json& document) {
  // The -1 keeps the document on one line, and true escapes everything beyond ASCII.
  const std::string text = document.dump(-1, ' ', true);
  std::printf("%s\n", text.c_str());
}

}  // namespace kelmshore::tool
