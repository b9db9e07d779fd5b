/*
 * Calls the five family functions in a fixed order and moves their commands into one list.
 */
#include "command.h"

namespace kelmshore::tool {

std::vector<Command> AllCommands() {
  std::vector<Command> all;
  for (auto family : {PathsCommands, MruCommands, LogCommands, RegistryCommands, CompanionCommands}) {
    for (Command& command : family()) all.push_back(std::move(command));
  }
  return all;
}

}  // namespace kelmshore::tool
