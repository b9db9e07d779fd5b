// --json: what a command read, as one JSON document on standard output.
#pragma once

#include "command.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kelmshore::tool {

using Json = nlohmann::ordered_json;

// options, and after them --json, which every command that reads takes.
std::vector<Option> WithJsonOption(std::vector<Option> options);

// Stored text (bytes in the active code page) as JSON: a string of its
// characters when every byte belongs to one; otherwise an object
// {"text": the characters with U+FFFD for each stray byte, "bytes": the
// stored bytes in hexadecimal}, so that nothing is lost.
Json StoredText(const std::string& stored);

// The document on one line, non-ASCII characters as \u escapes so that the
// output is UTF-8 whatever the terminal and nothing in it can drive one.
void PrintJson(const Json& document);

}  // namespace kelmshore::tool
