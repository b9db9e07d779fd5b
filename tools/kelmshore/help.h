// The help texts, built from the command table.
#pragma once

#include "command.h"

#include <string>
#include <vector>

namespace kelmshore::tool {

// "kelmshore mru list [--companion] [--max N]"
std::string UsageLine(const Command& command);

void PrintToolHelp(const std::vector<Command>& commands);
void PrintFamilyHelp(const std::vector<Command>& commands, const std::string& family);
void PrintCommandHelp(const Command& command);

}  // namespace kelmshore::tool
