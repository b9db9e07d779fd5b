// The tool's subcommands: each family file gives a table of them, and main
// finds the one named on the command line, parses its arguments by the
// table's description and runs it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelmshore::tool {

enum ExitCode : int {
  kExitDone = 0,   // done, or yes
  kExitNo = 1,     // a negative answer, or not found
  kExitError = 2,  // a usage or input error, or the work could not be done
};

struct Option {
  const char* name;       // with its dashes: "--max"
  const char* valueName;  // "N"; nullptr for a flag
  const char* help;
};

struct ParsedArguments {
  std::vector<std::string> operands;
  std::map<std::string, std::optional<std::string>> options;  // by name; a flag has no value

  bool Has(const std::string& option) const { return options.count(option) != 0; }
  // The option's value; nullptr when it was not given.
  const std::string* Value(const std::string& option) const;
};

struct Command {
  const char* family;  // "mru" for "kelmshore mru list"; nullptr for a command of its own
  const char* name;
  const char* operands;  // as the usage line shows them: "PATH", "KEY [VALUE]"
  std::size_t minOperands;
  std::size_t maxOperands;
  std::vector<Option> options;
  const char* summary;      // one line for the lists of commands
  std::string description;  // the command's help, after its usage line
  int (*run)(const Command& self, const ParsedArguments& arguments);

  // "kelmshore mru list"
  std::string FullName() const;
};

enum class ParseResult { Parsed, HelpAsked, Invalid };

// Reads the words after the command's name. "--" ends the options, "--help"
// before it asks for help; an option's value follows it or an "=".
// On Invalid, error says what is wrong.
ParseResult ParseArguments(const Command& command, const std::vector<std::string>& words, ParsedArguments& parsed,
                           std::string& error);

// One function per family file.
std::vector<Command> PathsCommands();
std::vector<Command> MruCommands();
std::vector<Command> LogCommands();
std::vector<Command> RegistryCommands();
std::vector<Command> CompanionCommands();

// Every command, in the order the help lists them.
std::vector<Command> AllCommands();

}  // namespace kelmshore::tool
