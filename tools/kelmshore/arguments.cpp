/*
 * Sorts the words of a command line into options and operands by the command's own option table,
 * stopping at the first fault with a message in error. The operand count is checked after the
 * loop, so a request for help or an unknown option is answered before a missing operand. The
 * result is reset at the start but may be partly filled when the call ends without Parsed.
 */
#include "command.h"

namespace kelmshore::tool {
namespace {

const Option* FindOption(const Command& command, const std::string& name) {
  for (const Option& option : command.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// A lone "-" is an operand, while a negative number such as "-5" counts as an option.
bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

const std::string* ParsedArguments::Value(const std::string& option) const {
  const auto found = options.find(option);
  // Null means either that the option is absent or that it was given without a value.
  if (found == options.end() || !found->second) return nullptr;
  return &*found->second;
}

std::string Command::FullName() const {
  std::string full = "kelmshore ";
  if (family != nullptr) full += std::string(family) + " ";
  return full + name;
}

ParseResult ParseArguments(const Command& command, const std::vector<std::string>& words, ParsedArguments& parsed,
                           std::string& error) {
  parsed = ParsedArguments();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || !IsOption(word)) {
      parsed.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    if (word == "--help" || word == "-h") return ParseResult::HelpAsked;
    const std::size_t equals = word.find('=');
    // With no '=' the position is npos and the whole word is the name. The first '=' splits, so
    // "--x=a=b" has the value "a=b".
    const std::string name = word.substr(0, equals);
    const Option* option = FindOption(command, name);
    if (option == nullptr) {
      error = "unknown option '" + name + "'";
      return ParseResult::Invalid;
    }
    if (parsed.Has(name)) {
      error = "option '" + name + "' given twice";
      return ParseResult::Invalid;
    }
    if (option->valueName == nullptr) {
      if (equals != std::string::npos) {
        error = "option '" + name + "' takes no value";
        return ParseResult::Invalid;
      }
      parsed.options[name] = std::nullopt;
    } else if (equals != std::string::npos) {
      parsed.options[name] = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // The next word is taken as the value even when it starts with '-'.
      parsed.options[name] = words[++i];
    } else {
      error = "option '" + name + "' needs a value (" + option->valueName + ")";
      return ParseResult::Invalid;
    }
  }
  if (parsed.operands.size() < command.minOperands) {
    error = std::string("expects ") + command.operands;
    return ParseResult::Invalid;
  }
  if (parsed.operands.size() > command.maxOperands) {
    error = "unexpected argument '" + parsed.operands[command.maxOperands] + "'";
    return ParseResult::Invalid;
  }
  return ParseResult::Parsed;
}

}  // namespace kelmshore::tool
