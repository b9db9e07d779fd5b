// kelmshore companion: which generation of the companion product is installed.
#include "command.h"
#include "companion_explanation.h"
#include "json_output.h"
#include "output.h"

#include <kelmshore/registry/companion.h>

#include <cstdio>

namespace kelmshore::tool {
namespace {

// The library's own answer comes first and is the one printed; the steps from ExplainCompanion
// only accompany it and must end at the same number. Without --explain they are not computed.
int RunCompanion(const Command& self, const ParsedArguments& arguments) {
  const int generation = GetInstalledLindqvartGen();
  const bool json = arguments.Has("--json");
  Json document = {{"generation", generation}};
  if (arguments.Has("--explain")) {
    const CompanionExplanation explanation = ExplainCompanion();
    document["steps"] = Json::array();
    for (const std::string& step : explanation.steps) {
      // In text mode a step goes out at once. With --json it is only collected, so nothing is
      // printed until the document is complete.
      if (json) {
        document["steps"].push_back(StoredText(step));
      } else {
        std::printf("%s\n", step.c_str());
      }
    }
    // The registry store is read afresh at every call, so a file changed
    // in between can make the two disagree; never show a wrong reason.
    if (explanation.generation != generation) {
      // Leaving here skips both final prints: if the library says 2 and the steps end at 0, no
      // generation is shown.
      return Report(self, kExitError,
                    "the library gives generation " + std::to_string(generation) + ", the steps above " +
                        std::to_string(explanation.generation) + ": did the registration change meanwhile?");
    }
  }
  if (json) {
    PrintJson(document);
  } else {
    std::printf("%d\n", generation);
  }
  // Generations 1 and 2 both count as yes, so a caller that tests only the exit status learns
  // whether a generation was found, not which one.
  return generation > 0 ? kExitDone : kExitNo;
}

}  // namespace

// A null family makes this a command of its own, and both operand limits are 0. WithJsonOption
// adds the --json that RunCompanion asks about.
std::vector<Command> CompanionCommands() {
  return {{nullptr, "companion", "", 0, 0,
           WithJsonOption({{"--explain", nullptr, "show each step of the decision before the generation"}}),
           "the installed generation of Lindqvart",
           "Prints the generation of the installed companion product Lindqvart, as the\n"
           "library decides it: 2 for version 10.9 or later, 1 for 10.5 to 10.8, 0 when\n"
           "it is not installed, its program file cannot be opened, or its version is\n"
           "neither (11.2 gives 0: only the minor version decides). Exit status 0 for\n"
           "generation 1 or 2, 1 for 0.\n"
           "\n"
           "The registration is the first subkey of\n"
           "HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Lindqvart in the 64-bit view, which must\n"
           "be the product code {3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}, with the values\n"
           "ApplicationPath and Version. With --explain each step is shown: the key and\n"
           "its first subkey, the two values, the version's four fields, whether the\n"
           "program file can be opened, and the comparison that decides.",
           RunCompanion}};
}

}  // namespace kelmshore::tool
