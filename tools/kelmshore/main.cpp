// kelmshore: shows and mends what the library keeps on this machine.
#include "command.h"
#include "help.h"
#include "output.h"

#include <kelmshore/platform/exceptions.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace kelmshore::tool {
namespace {

// The message is printed as it stands, so callers pass words from the command line through Quoted
// or Printable first.
int UsageError(const std::string& who, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", who.c_str(), message.c_str(), who.c_str());
  return kExitError;
}

std::string SubcommandNames(const std::vector<Command>& commands, const std::string& family) {
  std::string names;
  for (const Command& command : commands) {
    // A command without a family has a null pointer here, which must not reach the string
    // comparison. Run also takes an empty result to mean that the word names no family.
    if (command.family == nullptr || family != command.family) continue;
    names += (names.empty() ? "" : ", ") + std::string(command.name);
  }
  return names;
}

bool IsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// The library's own errors (a failed read or write after a good open) come
// as CException*, which the catcher deletes.
int RunGuarded(const Command& command, const ParsedArguments& arguments) {
  try {
    return command.run(command, arguments);
  } catch (CException* e) {
    // The text is copied into this buffer before Delete ends the exception, so Report can still
    // use it. Other exceptions derived from std::exception pass through to main.
    char message[512] = "";
    if (!e->GetErrorMessage(message, sizeof message)) std::snprintf(message, sizeof message, "unexpected error");
    e->Delete();
    return Report(command, kExitError, message);
  } catch (const std::bad_alloc&) {
    return Report(command, kExitError, "out of memory");
  }
}

int Run(const std::vector<std::string>& words) {
  // chosen will point into this vector, so it must stay unchanged until RunGuarded returns.
  const std::vector<Command> commands = AllCommands();
  if (words.empty()) return UsageError("kelmshore", "a command is needed");
  if (IsHelp(words[0]) || words[0] == "help") {
    PrintToolHelp(commands);
    return kExitDone;
  }
  if (words[0] == "--version") {
    std::printf("kelmshore %s\n", KELMSHORE_VERSION);
    return kExitDone;
  }

  const Command* chosen = nullptr;
  std::size_t firstArgument = 1;
  const std::string& family = words[0];
  const std::string names = SubcommandNames(commands, family);
  // A word that is a family is never looked up as a single command, so a family's name hides a
  // command of the same name that has none.
  if (!names.empty()) {
    if (words.size() < 2) return UsageError("kelmshore " + family, "a subcommand is needed: " + names);
    if (IsHelp(words[1])) {
      PrintFamilyHelp(commands, family);
      return kExitDone;
    }
    for (const Command& command : commands) {
      if (command.family != nullptr && family == command.family && words[1] == command.name) chosen = &command;
    }
    if (chosen == nullptr) {
      return UsageError("kelmshore " + family, "unknown subcommand " + Quoted(words[1]) + " (" + names + ")");
    }
    // In "log show run.xml" the arguments start at word 2, leaving only run.xml; after a command
    // without a family they start at word 1.
    firstArgument = 2;
  } else {
    for (const Command& command : commands) {
      if (command.family == nullptr && family == command.name) chosen = &command;
    }
    if (chosen == nullptr) return UsageError("kelmshore", "unknown command " + Quoted(family));
  }

  const std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(firstArgument), words.end());
  ParsedArguments arguments;
  std::string error;
  switch (ParseArguments(*chosen, rest, arguments, error)) {
    case ParseResult::HelpAsked: PrintCommandHelp(*chosen); return kExitDone;
    case ParseResult::Invalid: return UsageError(chosen->FullName(), Printable(error));
    case ParseResult::Parsed: break;
  }
  return RunGuarded(*chosen, arguments);
}

}  // namespace
}  // namespace kelmshore::tool

int main(int argc, char** argv) {
  // Text in the user's code page, as the product's programs run.
  std::setlocale(LC_CTYPE, "");
  int result = kelmshore::tool::kExitError;
  try {
    result = kelmshore::tool::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelmshore: %s\n", e.what());
    return kelmshore::tool::kExitError;
  }
  // A full disk or a closed pipe must not pass for an answer.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    // Output is buffered, so a failed write may show only at the flush; ferror also catches one
    // that happened earlier. Either replaces the command's own result, even a successful one.
    std::fprintf(stderr, "kelmshore: cannot write the output\n");
    return kelmshore::tool::kExitError;
  }
  return result;
}
