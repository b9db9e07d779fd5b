// How the tool shows what it read and what went wrong.
#pragma once

#include "command.h"

#include <string>

namespace kelmshore::tool {

// Stored text as a line of output: control characters, C0 and C1 (such as a
// DWORD's raw bytes, or an escape sequence in a file), and bytes that are no
// character of the active code page become \xNN, byte by byte, so that what
// is shown is what is stored and never drives the terminal.
std::string Printable(const std::string& text);
// Printable, in double quotes, for naming a path or key inside a message.
std::string Quoted(const std::string& text);

// "kelmshore mru add: message" on stderr; returns code.
int Report(const Command& command, ExitCode code, const std::string& message);

}  // namespace kelmshore::tool
