/*
 * Prints the help of the whole tool, of one family and of one command, taking names, operands,
 * options and summaries from the command table, so a new entry there shows up in the lists by
 * itself. UsageLine gives the one-line form that the family and command helps share, and
 * PrintCommandList the aligned list that the tool and family helps share.
 */
#include "help.h"

#include <cstdio>

namespace kelmshore::tool {
namespace {

constexpr char kExitStatus[] =
    "Exit status: 0 done (or yes), 1 a negative answer or not found, 2 a usage or\n"
    "input error, or the work could not be done. Errors go to stderr.\n";

std::string ShortName(const Command& command) {
  return command.family != nullptr ? std::string(command.family) + " " + command.name : command.name;
}

void PrintCommandList(const std::vector<Command>& commands, const std::string* family) {
  for (const Command& command : commands) {
    // A null family argument lists everything. Otherwise the command's own family is tested for
    // null before the comparison, since a command of its own has none.
    if (family != nullptr && (command.family == nullptr || *family != command.family)) continue;
    // Names are padded to 16 columns; a longer one pushes its summary to the right instead of
    // being cut.
    std::printf("  %-16s %s\n", ShortName(command).c_str(), command.summary);
  }
}

}  // namespace

std::string UsageLine(const Command& command) {
  std::string line = command.FullName();
  // Without this test, empty operands would leave a double space before the options.
  if (*command.operands != '\0') line += std::string(" ") + command.operands;
  for (const Option& option : command.options) {
    line += std::string(" [") + option.name;
    if (option.valueName != nullptr) line += std::string(" ") + option.valueName;
    line += "]";
  }
  return line;
}

void PrintToolHelp(const std::vector<Command>& commands) {
  std::printf(
      "usage: kelmshore COMMAND [ARGUMENTS]\n"
      "\n"
      "Shows and mends what the Kelmshore library keeps on this machine: the\n"
      "product's folders, the recent models lists, the processing logs of the\n"
      "programs' runs, and the registry entries it reads to detect the companion\n"
      "product. Only 'mru add' and 'mru remove' change anything ('log report -o'\n"
      "writes the report it is asked for).\n"
      "\n"
      "commands:\n");
  PrintCommandList(commands, nullptr);
  std::printf(
      "\n"
      "Run 'kelmshore COMMAND --help' for a command's arguments; 'kelmshore --version'\n"
      "prints the version.\n\n"
      "%s",
      kExitStatus);
}

void PrintFamilyHelp(const std::vector<Command>& commands, const std::string& family) {
  std::printf("usage:\n");
  for (const Command& command : commands) {
    if (command.family != nullptr && family == command.family) std::printf("  %s\n", UsageLine(command).c_str());
  }
  std::printf("\nsubcommands:\n");
  PrintCommandList(commands, &family);
  std::printf("\nRun 'kelmshore %s SUBCOMMAND --help' for more.\n", family.c_str());
}

void PrintCommandHelp(const Command& command) {
  std::printf("usage: %s\n\n%s\n", UsageLine(command).c_str(), command.description.c_str());
  std::printf("\noptions:\n");
  for (const Option& option : command.options) {
    std::string name = option.name;
    if (option.valueName != nullptr) name += std::string(" ") + option.valueName;
    std::printf("  %-14s %s\n", name.c_str(), option.help);
  }
  // ParseArguments recognises --help itself, so its row is added here for every command, and the
  // list of options is never empty.
  std::printf("  %-14s %s\n\n%s", "--help", "show this help", kExitStatus);
}

}  // namespace kelmshore::tool
