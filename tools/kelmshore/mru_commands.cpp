// kelmshore mru list|add|remove|check: the recent models lists.
#include "command.h"
#include "file_probe.h"
#include "json_output.h"
#include "output.h"

#include <kelmshore/mru/mru_model.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kelmshore::tool {
namespace {

using EntryArray = CArray<CRecentModelEntry, CRecentModelEntry>;

constexpr long kDefaultMaxEntries = 40;  // the library's own default

// Filled by OpenList. The commands use model only after that has succeeded, when its parameters
// are set and its file has passed the read check.
struct RecentList {
  CMRUModel model;
  long maxEntries = kDefaultMaxEntries;
  std::string file;  // for messages: without the doubled separator the library keeps
};

std::vector<Option> ListOptions() {
  return {{"--companion", nullptr, "the companion product's list (lindqvart.mru) instead of veltranex.mru"},
          {"--max", "N", "the list's size, as the program that keeps it sets it (default 40)"}};
}

// Puts a command's own option ahead of the shared ones.
std::vector<Option> ListOptionsWith(const Option& extra) {
  std::vector<Option> options = ListOptions();
  options.insert(options.begin(), extra);
  return options;
}

bool ParseMaxEntries(const std::string& text, long& value) {
  // Ten digits are at most 9999999999, so number cannot overflow below. "2147483648" passes here
  // and fails the INT_MAX test; a sign or a blank fails the digit test. On failure value keeps
  // what it held.
  if (text.empty() || text.size() > 10) return false;
  long long number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > INT_MAX) return false;
  value = static_cast<long>(number);
  return true;
}

// Sets up the list the options name; on failure reports and gives the exit code.
std::optional<int> OpenList(const Command& self, const ParsedArguments& arguments, RecentList& list) {
  if (const std::string* max = arguments.Value("--max")) {
    if (!ParseMaxEntries(*max, list.maxEntries)) {
      return Report(self, kExitError, "--max takes a whole number from 1 to 2147483647, not " + Quoted(*max));
    }
  }
  // Must come before GetFileName, because --companion decides which file the model names. Without
  // --max the default size is still in maxEntries.
  list.model.SetParameters(arguments.Has("--companion") ? 1 : 0, list.maxEntries);
  const CString name = list.model.GetFileName();
  if (name.IsEmpty()) return Report(self, kExitError, "the application data folder cannot be found");
  list.file = std::filesystem::path(name.GetString()).lexically_normal().string();
  // The library reads a list it cannot open as empty; this tells the two apart.
  if (const auto problem = ReadProblem(name, true)) {
    return Report(self, kExitError, "cannot read the list " + Quoted(list.file) + ": " + *problem);
  }
  return std::nullopt;
}

// For the commands that take a PATH: an empty one names no model.
std::optional<int> OpenListForPath(const Command& self, const ParsedArguments& arguments, RecentList& list) {
  if (arguments.operands[0].empty()) return Report(self, kExitError, "the path is empty");
  return OpenList(self, arguments, list);
}

// Called when the list, read back, does not show the change. The library gives no reason, so the
// message names likely ones.
int ReportNotWritten(const Command& self, const RecentList& list) {
  return Report(self, kExitError,
                "could not write the list " + Quoted(list.file) + " (held by another program, or not writable)");
}

// The index of the first entry whose path matches, as the library matches
// them: whole, ignoring case. -1 when none does.
INT_PTR FindEntry(const EntryArray& entries, const CString& path) {
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    if (entries[i].m_strPath.CompareNoCase(path) == 0) return i;
  }
  return -1;
}

// RunRemove needs the number and not just a yes or no, because a path may stand in the list more
// than once.
INT_PTR CountEntries(const EntryArray& entries, const CString& path) {
  INT_PTR count = 0;
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    if (entries[i].m_strPath.CompareNoCase(path) == 0) ++count;
  }
  return count;
}

// The form in which the model takes an entry: the mark as one digit, then the path, so a checked
// /models/a is "1/models/a". Remove and check pass false whatever mark the stored entry has.
CString EntryLine(bool checked, const std::string& path) { return CString(checked ? "1" : "0") + path.c_str(); }

int RunList(const Command& self, const ParsedArguments& arguments) {
  RecentList list;
  if (const auto failed = OpenList(self, arguments, list)) return *failed;
  EntryArray entries;
  // A result other than zero is taken to mean that checked entries beyond the limit were loaded
  // unchecked. The entries themselves no longer show it, so it is kept for both forms of output.
  const bool demoted = list.model.LoadFile(entries) != 0;
  if (arguments.Has("--json")) {
    Json document = {{"file", StoredText(list.file)}, {"maxEntries", list.maxEntries}, {"entries", Json::array()}};
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
      document["entries"].push_back(
          {{"path", StoredText(entries[i].m_strPath.GetStdString())}, {"checked", entries[i].m_bChecked != 0}});
    }
    document["checkedLimitReached"] = demoted;
    PrintJson(document);
    return kExitDone;
  }
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    std::printf("[%c] %s\n", entries[i].m_bChecked ? 'x' : ' ', Printable(entries[i].m_strPath.GetStdString()).c_str());
  }
  if (demoted) {
    // Goes to standard error so that standard output holds nothing but entries. The limit is half
    // the size in whole numbers: 20 for 40, 2 for 5.
    std::fprintf(stderr, "%s: %s holds more checked models than %ld; the later ones are listed unchecked\n",
                 self.FullName().c_str(), Quoted(list.file).c_str(), list.maxEntries / 2);
  }
  return kExitDone;
}

// Paths that the list could not give back as they were written.
std::optional<std::string> UnstorablePath(const std::string& path) {
  if (path.empty()) return "the path is empty";
  for (const char c : path) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control
    // character; the cast keeps such letters allowed.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "the path holds a control character";
  }
  // back() needs at least one character, which the first test has made sure of.
  if (path.back() == ' ') return "the path ends in a space, which the list drops when it reads";
  return std::nullopt;
}

int RunAdd(const Command& self, const ParsedArguments& arguments) {
  const std::string& path = arguments.operands[0];
  // Tested before the list is opened and the folder made, so that a refused path leaves nothing
  // behind on disk.
  if (const auto problem = UnstorablePath(path)) return Report(self, kExitError, *problem + ": " + Quoted(path));
  RecentList list;
  if (const auto failed = OpenList(self, arguments, list)) return *failed;
  // The library never creates the product folder; its programs do, and so
  // does this command, which is asked to store something there.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::path(list.file).parent_path();
  // The return value is also false when the folder is there already, so only error tells a
  // failure.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return Report(self, kExitError, "cannot create the folder " + Quoted(folder.string()) + ": " + error.message());
  }

  const bool checked = arguments.Has("--checked");
  list.model.UpdateMRUList(EntryLine(checked, path));

  // The library reports nothing: read the list back to know.
  EntryArray entries;
  list.model.LoadFile(entries);
  // at stays valid for the messages below because entries is not loaded again.
  const INT_PTR at = FindEntry(entries, path.c_str());
  if (at < 0) return ReportNotWritten(self, list);
  // Reports the mark that was read back, not the one asked for; the two can differ, as the next
  // test explains.
  std::printf("recorded %s%s in %s\n", Quoted(path).c_str(), entries[at].m_bChecked ? " as checked" : "",
              Quoted(list.file).c_str());
  // With --max 1 half the size is 0, so no entry loads checked. The path is still recorded, so
  // this is a remark and the exit code stays kExitDone.
  if (checked && !entries[at].m_bChecked) {
    std::fprintf(stderr, "%s: a list of %ld entries loads no model checked, so it reads back unchecked\n",
                 self.FullName().c_str(), list.maxEntries);
  }
  return kExitDone;
}

int RunRemove(const Command& self, const ParsedArguments& arguments) {
  const std::string& path = arguments.operands[0];
  RecentList list;
  if (const auto failed = OpenListForPath(self, arguments, list)) return *failed;
  EntryArray entries;
  list.model.LoadFile(entries);
  // Taken before the removal, to compare with the count after it.
  const INT_PTR before = CountEntries(entries, path.c_str());
  // Only a list that holds the path is written, so that asking to remove a
  // stranger leaves everything as it was.
  if (before == 0) return Report(self, kExitNo, Quoted(path) + " is not in " + Quoted(list.file));

  list.model.RemoveFromMRUList(EntryLine(false, path));
  list.model.LoadFile(entries);
  // One removal takes out one entry: of two equal paths one remains, which is a success, so the
  // test is for fewer and not for none. It relies on LoadFile replacing what entries held.
  if (CountEntries(entries, path.c_str()) >= before) return ReportNotWritten(self, list);
  std::printf("removed %s from %s\n", Quoted(path).c_str(), Quoted(list.file).c_str());
  return kExitDone;
}

int RunCheck(const Command& self, const ParsedArguments& arguments) {
  const std::string& path = arguments.operands[0];
  RecentList list;
  if (const auto failed = OpenListForPath(self, arguments, list)) return *failed;
  // The answer is one yes or no for both conditions together; a no leaves open whether the path is
  // unchecked or absent. Only then is the list loaded to find out.
  const bool presentAndChecked = list.model.IsPresentAndCheckedInMRUList(EntryLine(false, path));
  bool present = presentAndChecked;
  if (!presentAndChecked) {
    EntryArray entries;
    list.model.LoadFile(entries);
    present = FindEntry(entries, path.c_str()) >= 0;
  }
  if (arguments.Has("--json")) {
    PrintJson({{"file", StoredText(list.file)},
               {"path", StoredText(path)},
               {"inList", present},
               {"checked", presentAndChecked}});
  } else {
    // The order of the tests matters: a checked path is present too, so "checked" has to be asked
    // first.
    std::printf("%s\n", presentAndChecked ? "checked" : present ? "unchecked" : "not in the list");
  }
  // Same exit code with and without --json. An unchecked path and an absent one both give kExitNo;
  // only the output tells them apart.
  return presentAndChecked ? kExitDone : kExitNo;
}

constexpr char kListNote[] =
    "The list is the file veltranex.mru (with --companion, lindqvart.mru) in the\n"
    "application data folder that 'kelmshore paths' names. Paths match whole,\n"
    "ignoring case. A missing file is an empty list; a file that exists but\n"
    "cannot be read is an error.";

// Each mru command's help ends with the same note, set off by a blank line.
std::string WithListNote(const char* text) { return std::string(text) + "\n\n" + kListNote; }

}  // namespace

// list takes no operand and the others exactly one, which is why their functions may read
// operands[0] without a test. Only list and check take --json, as they just read; add and remove
// change the file and answer in plain text.
std::vector<Command> MruCommands() {
  return {
      {"mru", "list", "", 0, 0, WithJsonOption(ListOptions()), "the recent models, [x] for a checked one",
       WithListNote("Prints the recent models list, the top first: \"[x] \" before a checked model,\n"
                    "\"[ ] \" before an unchecked one. Of the checked models only as many as half\n"
                    "of --max load checked; the list is read as the library reads it."),
       RunList},
      {"mru", "add", "PATH", 1, 1, ListOptionsWith({"--checked", nullptr, "record the model as checked"}),
       "record a model at the top of its section",
       WithListNote("Records PATH in the recent models list: a checked model at the top, an\n"
                    "unchecked one below the checked ones. A path already in the list moves.\n"
                    "PATH is stored as given; the product's programs store full paths. The list\n"
                    "keeps its first --max entries (default 40), so give the size that the\n"
                    "programs use. Creates the product folder when it is missing."),
       RunAdd},
      {"mru", "remove", "PATH", 1, 1, ListOptions(), "remove a model from the list",
       WithListNote("Removes the first entry whose path is PATH, ignoring case. Exit status 1,\n"
                    "and nothing written, when the list does not hold PATH. The list keeps its\n"
                    "first --max entries (default 40)."),
       RunRemove},
      {"mru", "check", "PATH", 1, 1, WithJsonOption(ListOptions()), "whether a model is in the list and checked",
       WithListNote("Prints \"checked\", \"unchecked\" or \"not in the list\" for PATH. Exit status 0\n"
                    "when PATH is in the list and checked, 1 otherwise. Changes nothing."),
       RunCheck},
  };
}

}  // namespace kelmshore::tool
