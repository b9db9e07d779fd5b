// kelmshore reg query|enum: reads under the registry's local-machine root.
#include "command.h"
#include "json_output.h"
#include "output.h"
#include "registry_key.h"

#include <kelmshore/registry/vx_registry.h>

#include <climits>
#include <cstdio>

namespace kelmshore::tool {
namespace {

std::vector<Option> ViewOptions() {
  return WithJsonOption({{"--view", "32|64", "the registry view to read (default: the tool's own, 64-bit)"}});
}

Json KeyAsJson(const RegistryKey& key) { return {{"key", StoredText(key.name)}, {"view", key.view}}; }

int RunQuery(const Command& self, const ParsedArguments& arguments) {
  std::string error;
  const auto key = ParseRegistryKey(arguments.operands[0], arguments.Value("--view"), error);
  if (!key) return Report(self, kExitError, error);
  const std::string valueName = arguments.operands.size() > 1 ? arguments.operands[1] : std::string();
  VX_Registry registry;
  const CString data = registry.GetRegPath(key->path.c_str(), valueName.c_str(), key->use64BitView);
  if (arguments.Has("--json")) {
    Json document = KeyAsJson(*key);
    document["value"] = StoredText(valueName);
    document["data"] = data.IsEmpty() ? Json(nullptr) : StoredText(data.GetStdString());
    PrintJson(document);
  }
  if (data.IsEmpty()) {
    const std::string value = valueName.empty() ? "the unnamed value" : "the value " + Quoted(valueName);
    return Report(self, kExitNo,
                  "no data in " + value + " of " + Printable(key->shownName) +
                      ": the key or value is missing, empty or longer than 256 bytes");
  }
  if (!arguments.Has("--json")) std::printf("%s\n", Printable(data.GetStdString()).c_str());
  return kExitDone;
}

int RunEnum(const Command& self, const ParsedArguments& arguments) {
  std::string error;
  const auto key = ParseRegistryKey(arguments.operands[0], arguments.Value("--view"), error);
  if (!key) return Report(self, kExitError, error);
  VX_Registry registry;
  const bool json = arguments.Has("--json");
  Json document = KeyAsJson(*key);
  document["subkeys"] = Json::array();
  int index = 0;
  for (; index < INT_MAX; ++index) {
    const CString name = registry.EnumReg(key->path.c_str(), index, key->use64BitView);
    if (name.IsEmpty()) break;
    if (json) {
      document["subkeys"].push_back(StoredText(name.GetStdString()));
    } else {
      std::printf("%s\n", Printable(name.GetStdString()).c_str());
    }
  }
  if (json) PrintJson(document);
  if (index == 0) return Report(self, kExitNo, Printable(key->shownName) + " has no subkeys, or does not exist");
  return kExitDone;
}

constexpr char kKeyNote[] =
    "KEY is a path of key names below HKEY_LOCAL_MACHINE, joined by backslashes\n"
    "(quote it for the shell), with or without \"HKLM\\\" in front:\n"
    "  kelmshore reg query 'Software\\Quarnel\\Lindqvart\\{...}' Version\n"
    "Names match ignoring case. --view 32 reads Software\\... from\n"
    "Software\\Wow6432Node\\..., as 32-bit programs see it.\n"
    "On Linux the registry is the .reg files in /etc/kelmshore/registry.d, or in\n"
    "the folder KELMSHORE_REGISTRY_DIR names. Nothing is ever written.";

}  // namespace

std::vector<Command> RegistryCommands() {
  return {
      {"reg", "query", "KEY [VALUE]", 1, 2, ViewOptions(), "a value's data",
       "Prints the data of the value VALUE of KEY, or of its unnamed value when\n"
       "VALUE is left out, as the library reads it: text as it is stored, other\n"
       "data as its bytes up to the first zero byte, control bytes shown as \\xNN.\n"
       "Exit status 1 when there is no data: the key or value is missing, empty,\n"
       "or longer than the 256 bytes the library reads.\n\n" + std::string(kKeyNote),
       RunQuery},
      {"reg", "enum", "KEY", 1, 1, ViewOptions(), "a key's subkeys",
       "Prints the names of KEY's subkeys in the order the registry lists them\n"
       "(sorted, ignoring case). Exit status 1 when KEY has none or does not exist.\n\n" +
           std::string(kKeyNote),
       RunEnum},
  };
}

}  // namespace kelmshore::tool
