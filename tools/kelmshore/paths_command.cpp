// kelmshore paths: the product's three folders.
#include "command.h"
#include "json_output.h"
#include "output.h"

#include <kelmshore/frame/folders.h>
#include <kelmshore/platform/types.h>

#include <cstdio>

namespace kelmshore::tool {
namespace {

struct Folder {
  const char* label;
  const char* jsonName;
  // Fills the buffer it is handed; RunPaths takes a negative return as an error code, not a
  // length.
  int (*get)(char*);
};

int RunPaths(const Command& self, const ParsedArguments& arguments) {
  const Folder folders[] = {
      {"application data", "applicationData", GetAppDataPath},
      {"program data", "programData", GetPrgmDataPath},
      {"shared documents", "sharedDocuments", GetUsersDocPath},
  };
  const bool json = arguments.Has("--json");
  Json document = Json::object();
  int result = kExitDone;
  for (const Folder& folder : folders) {
    char path[MAX_PATH];
    // path starts uninitialised, so it is read only after the failure check below has passed.
    const int length = folder.get(path);
    if (length < 0) {
      char code[16];
      // Through the cast the negative int prints as its 32-bit pattern: -1 would show as
      // 0xFFFFFFFF.
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(length));
      // One missing folder decides the exit status of the whole run: the loop goes on to the
      // others, and a later success does not set result back.
      result = Report(self, kExitNo, std::string("the ") + folder.label + " folder cannot be found (" + code + ")");
      // Null keeps the member in the document, so the JSON has the same three names on each run.
      document[folder.jsonName] = nullptr;
      continue;
    }
    if (json) {
      document[folder.jsonName] = StoredText(path);
    } else {
      // The labels have at most 16 characters, so a width of 17 puts the paths in one column.
      std::printf("%-17s %s\n", folder.label, Printable(path).c_str());
    }
  }
  if (json) PrintJson(document);
  return result;
}

}  // namespace

std::vector<Command> PathsCommands() {
  return {{nullptr, "paths", "", 0, 0, WithJsonOption({}), "the product's folders on this machine",
           "Prints the product's folder under the user's application data, under the\n"
           "program data shared by all users and under the documents shared by all\n"
           "users. The folders are only named, not created or checked. On Linux the\n"
           "first follows XDG_DATA_HOME (else ~/.local/share), the second the first\n"
           "entry of XDG_DATA_DIRS (else /usr/local/share).\n"
           "\n"
           "Exit status 1 when a folder cannot be found (its line is left out; null\n"
           "with --json).",
           RunPaths}};
}

}  // namespace kelmshore::tool
