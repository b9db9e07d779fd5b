// kelmshore paths: the product's three folders.
#include "command.h"
#include "output.h"

#include <kelmshore/frame/folders.h>
#include <kelmshore/platform/types.h>

#include <cstdio>

namespace kelmshore::tool {
namespace {

struct Folder {
  const char* label;
  int (*get)(char*);
};

int RunPaths(const Command& self, const ParsedArguments&) {
  const Folder folders[] = {
      {"application data", GetAppDataPath},
      {"program data", GetPrgmDataPath},
      {"shared documents", GetUsersDocPath},
  };
  int result = kExitDone;
  for (const Folder& folder : folders) {
    char path[MAX_PATH];
    const int length = folder.get(path);
    if (length < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(length));
      result = Report(self, kExitNo, std::string("the ") + folder.label + " folder cannot be found (" + code + ")");
      continue;
    }
    std::printf("%-17s %s\n", folder.label, Printable(path).c_str());
  }
  return result;
}

}  // namespace

std::vector<Command> PathsCommands() {
  return {{nullptr, "paths", "", 0, 0, {}, "the product's folders on this machine",
           "Prints the product's folder under the user's application data, under the\n"
           "program data shared by all users and under the documents shared by all\n"
           "users. The folders are only named, not created or checked. On Linux the\n"
           "first follows XDG_DATA_HOME (else ~/.local/share), the second the first\n"
           "entry of XDG_DATA_DIRS (else /usr/local/share).\n"
           "\n"
           "Exit status 1 when a folder cannot be found (its line is left out).",
           RunPaths}};
}

}  // namespace kelmshore::tool
