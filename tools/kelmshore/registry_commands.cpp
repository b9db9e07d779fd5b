// kelmshore reg query|enum: reads under the registry's local-machine root.
#include "command.h"
#include "json_output.h"
#include "output.h"
#include "registry_key.h"
#include "registry_store.h"

#include <kelmshore/registry/vx_registry.h>

#include <climits>
#include <cstdio>

namespace kelmshore::tool {
namespace {

std::vector<Option> ViewOptions() {
  return WithJsonOption({{"--view", "32|64", "the registry view to read (default: the tool's own, 64-bit)"}});
}

// Name and view are the ones asked for, not the place that is read: --view 32 on Software\X gives
// "HKEY_LOCAL_MACHINE\Software\X" and 32, although the path read goes through Wow6432Node.
Json KeyAsJson(const RegistryKey& key) { return {{"key", StoredText(key.name)}, {"view", key.view}}; }

// A number for a DWORD or QWORD, an array for a multi-string, text for
// text, and hexadecimal bytes for the rest.
Json DataAsJson(const TypedValue& value, const std::vector<std::string>& lines) {
  // Multi-strings come first because their lines may be none or several: an empty one becomes [],
  // and a single string still becomes an array.
  if (value.type == kRegistryMultiString) {
    Json strings = Json::array();
    for (const std::string& line : lines) strings.push_back(StoredText(line));
    return strings;
  }
  std::uint64_t number = 0;
  // A DWORD of 2561 is the plain number 2561 here, not the "2561 (0xa01)" that ValueLines makes. A
  // DWORD whose data is not four bytes long fails this test and comes out as hexadecimal text.
  if (RegistryNumber(value, number)) return number;
  return StoredText(lines.empty() ? std::string() : lines[0]);
}

// Looks the value up with its type through QueryTypedValue, prints it as JSON or as text, then
// asks VX_Registry for the same value to learn whether programs using that class get anything. The
// data goes to stdout and the messages to stderr, so the output can be piped.
int RunQuery(const Command& self, const ParsedArguments& arguments) {
  std::string error;
  const auto key = ParseRegistryKey(arguments.operands[0], arguments.Value("--view"), error);
  if (!key) return Report(self, kExitError, error);
  const std::string valueName = arguments.operands.size() > 1 ? arguments.operands[1] : std::string();
  TypedValue value;
  const bool found = QueryTypedValue(*key, valueName, value);
  const std::vector<std::string> lines = found ? ValueLines(value) : std::vector<std::string>();
  if (arguments.Has("--json")) {
    Json document = KeyAsJson(*key);
    document["value"] = StoredText(valueName);
    // A missing key or value still yields a whole document, with null for type and data; the
    // failure is then told on stderr and by the exit status.
    document["type"] = found ? Json(RegistryTypeName(value.type)) : Json(nullptr);
    document["data"] = found ? DataAsJson(value, lines) : Json(nullptr);
    PrintJson(document);
  }
  const std::string named = valueName.empty() ? "the unnamed value" : "the value " + Quoted(valueName);
  // substr(4) drops the leading "the ", so that the message reads "has no unnamed value".
  // QueryTypedValue returns false for a missing key and for a missing value alike, so the message
  // has to allow for both.
  if (!found)
    return Report(self, kExitNo, Printable(key->shownName) + " has no " + named.substr(4) + ", or does not exist");
  if (!arguments.Has("--json")) {
    // A multi-string is listed below its type even when it holds a single string, so its layout
    // does not change with the count; an empty one prints the type alone.
    const bool oneLine = lines.size() == 1 && value.type != kRegistryMultiString;
    std::printf("%s%s%s\n", RegistryTypeName(value.type).c_str(), oneLine ? "  " : "",
                oneLine ? Printable(lines[0]).c_str() : "");
    if (!oneLine) {
      for (const std::string& line : lines) std::printf("  %s\n", Printable(line).c_str());
    }
  }
  // What the programs get from it may be less: say so.
  VX_Registry registry;
  // Path, name and view must be those of the query above, or the note would be about another
  // value.
  if (registry.GetRegPath(key->path.c_str(), valueName.c_str(), key->use64BitView).IsEmpty()) {
    // Report's return value is dropped: the value was found, so the note leaves the exit status at
    // kExitDone.
    Report(self, kExitDone,
           "note: programs reading " + named +
               " with VX_Registry get nothing (empty, starting with a zero byte, or "
               "longer than 256 bytes)");
  }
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
  // EnumReg is asked for index 0, 1, 2 and so on until it gives an empty name; for a key with
  // three subkeys the loop ends with index at 3. The bound keeps index from overflowing.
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
  // An index of 0 means that the very first call gave nothing. The empty name does not tell a
  // missing key from one without subkeys. With --json the document, its array empty, has been
  // printed by then.
  if (index == 0) return Report(self, kExitNo, Printable(key->shownName) + " has no subkeys, or does not exist");
  return kExitDone;
}

std::string StoreFolderLine(const StoreReport& store) {
  return "store folder " + Quoted(store.folder) +
         (store.fromEnvironment ? " (from KELMSHORE_REGISTRY_DIR)"
                                : " (the default; KELMSHORE_REGISTRY_DIR is not set)");
}

int RunCheck(const Command&, const ParsedArguments& arguments) {
  const StoreReport store = InspectStore();
  // Stays true when the folder opened, each file was read and no file has skipped lines. A
  // readable folder without .reg files gives the loop nothing to test, so it ends with kExitDone
  // too.
  bool clean = store.listed;
  for (const StoreFile& file : store.files) clean = clean && file.read && file.skipped.empty();
  if (arguments.Has("--json")) {
    Json document = {{"folder", StoredText(store.folder)},
                     {"from", store.fromEnvironment ? "KELMSHORE_REGISTRY_DIR" : "default"},
                     {"folderReadable", store.listed},
                     {"files", Json::array()}};
    for (const StoreFile& file : store.files) {
      // For a file that could not be read, keys is 0 and skipped is empty, as for a file with
      // nothing in it; "read" tells the two apart.
      Json shown = {
          {"file", StoredText(file.path)}, {"read", file.read}, {"keys", file.keys}, {"skipped", Json::array()}};
      for (const StoreLine& line : file.skipped)
        shown["skipped"].push_back({{"line", line.line}, {"reason", line.reason}});
      document["files"].push_back(std::move(shown));
    }
    PrintJson(document);
    return clean ? kExitDone : kExitNo;
  }
  std::printf("%s\n", StoreFolderLine(store).c_str());
  if (!store.listed) std::printf("the folder cannot be read: the registry holds nothing\n");
  if (store.listed && store.files.empty()) std::printf("the folder holds no .reg file: the registry holds nothing\n");
  for (const StoreFile& file : store.files) {
    // A file that was not read was not parsed either, so it gets no key count, which would show as
    // 0.
    if (!file.read) {
      std::printf("%s: cannot be read (not a regular file, or not readable): passed over\n",
                  Printable(file.path).c_str());
      continue;
    }
    std::printf("%s: read, %zu key%s\n", Printable(file.path).c_str(), file.keys, file.keys == 1 ? "" : "s");
    for (const StoreLine& line : file.skipped) {
      std::printf("%s:%zu: skipped: %s\n", Printable(file.path).c_str(), line.line, line.reason.c_str());
    }
  }
  return clean ? kExitDone : kExitNo;
}

// Appended to the help of query and enum, which both take a KEY.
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
       "Prints the type and the data of the value VALUE of KEY, or of its unnamed\n"
       "value when VALUE is left out: REG_SZ text as it is stored, a REG_DWORD or\n"
       "REG_QWORD in decimal and hexadecimal (\"2561 (0xa01)\"), each string of a\n"
       "REG_MULTI_SZ on a line of its own, other data as hexadecimal bytes;\n"
       "control bytes are shown as \\xNN. A note on stderr says when programs\n"
       "reading it with VX_Registry get nothing (it reads at most 256 bytes, up to\n"
       "the first zero byte). Exit status 1 when the key or value is missing.\n\n" +
           std::string(kKeyNote),
       RunQuery},
      {"reg", "check", "", 0, 0, WithJsonOption({}), "the registry store: its folder, files and skipped lines",
       "Shows the store of registry export files that stands in for the registry\n"
       "on Linux: the folder read and why that one (KELMSHORE_REGISTRY_DIR, or the\n"
       "default /etc/kelmshore/registry.d), then every .reg file in the order they\n"
       "apply, whether it could be read and how many key sections it holds, and\n"
       "every line the library passes over, as FILE:LINE: skipped: reason.\n"
       "\n"
       "Exit status 0 when every file was read whole, 1 when the folder cannot be\n"
       "read, a file cannot be read, or a line was skipped.",
       RunCheck},
      {"reg", "enum", "KEY", 1, 1, ViewOptions(), "a key's subkeys",
       "Prints the names of KEY's subkeys in the order the registry lists them\n"
       "(sorted, ignoring case). Exit status 1 when KEY has none or does not exist.\n\n" +
           std::string(kKeyNote),
       RunEnum},
  };
}

}  // namespace kelmshore::tool
