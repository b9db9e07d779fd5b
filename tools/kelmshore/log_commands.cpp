// kelmshore log show|report: a processing log file, read as the product's
// programs read it.
#include "command.h"
#include "file_probe.h"
#include "html_report.h"
#include "json_output.h"
#include "log_reading.h"
#include "output.h"
#include "standard_streams.h"
#include "stylesheet.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <memory>

namespace kelmshore::tool {
namespace {

// The log a command reads: the file the operand names, or for "-" standard
// input, copied to a file for the library, which loads logs by name.
struct LogInput {
  // For standard input this is the path of the temporary copy, so ReportParseFault and LogAsJson
  // check standardInput before they show it.
  std::string path;   // what the library loads
  // Ready to print: a file operand is stored already quoted, standard input as those two plain
  // words.
  std::string named;  // how messages name it
  bool standardInput = false;
  // Set only for standard input. It is held here and not in ReadLog, so that the copy's object
  // lives on with the path that refers to it.
  std::unique_ptr<TemporaryCopy> copy;
};

// FILE:LINE:COLUMN: reason, as compilers put it, then the line itself.
int ReportParseFault(const Command& self, const LogInput& input, const LogFileReader::ParseFault& fault) {
  // The name stays unquoted, unlike input.named, so that the position can follow it directly.
  const std::string file = input.standardInput ? input.named : Printable(input.path);
  // Fault leaves the reason empty when there is no document or no parse error to ask, so only the
  // general message can be given.
  if (fault.reason.empty()) return Report(self, kExitError, input.named + " does not load as XML");
  if (fault.line <= 0) return Report(self, kExitError, file + ": " + Printable(fault.reason));
  Report(self, kExitError,
         file + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " + Printable(fault.reason));
  std::fprintf(stderr, "    %s\n", Printable(fault.lineText).c_str());
  return kExitError;
}

// Reads the log named by the first operand; on failure reports and gives the exit code.
std::optional<int> ReadLog(const Command& self, const std::string& operand, LogFileReader& reader, LogInput& input) {
  // An empty optional means success: the models are in reader, and input says where they came
  // from. Any value is an exit code whose message has been given already, so the callers just
  // return it.
  if (operand.empty()) return Report(self, kExitError, "the file name is empty");
  input.path = operand;
  input.named = Quoted(operand);
  if (IsStandardStream(operand)) {
    input.standardInput = true;
    input.named = "standard input";
    std::string problem;
    const auto bytes = ReadStandardInput(problem);
    if (!bytes) return Report(self, kExitError, "cannot read standard input: " + problem);
    input.copy = std::make_unique<TemporaryCopy>(*bytes);
    // The constructor returns nothing, so an empty path is how a failed copy shows; Problem then
    // has the reason.
    if (input.copy->Path().empty()) {
      return Report(self, kExitError, "cannot keep standard input in a temporary file: " + input.copy->Problem());
    }
    input.path = input.copy->Path();
  } else if (const auto problem = ReadProblem(operand.c_str(), false)) {
    // Asked before the load, because the reader gives NotXml both for a file it cannot open and
    // for one it cannot parse. Here the first gets its own message.
    return Report(self, kExitError, "cannot read " + *problem);
  }
  switch (reader.Read(input.path)) {
    case LogFileReader::Result::Read: return std::nullopt;
    case LogFileReader::Result::NotXml: return ReportParseFault(self, input, reader.Fault());
    case LogFileReader::Result::NotALog:
      return Report(self, kExitError,
                    input.named + " is not a processing log: its root element is " + Quoted(reader.RootName()) +
                        ", not \"Models\"");
  }
  // Each Result returns from its own case above; this line is left for a value outside them and
  // gives the function a return on every path.
  return Report(self, kExitError, "cannot read " + input.named);
}

// The result may point into buffer, so the caller must keep buffer until the text is used. The
// longest text, "type -2147483648", takes 17 of the 24 bytes with its terminator.
const char* TypeName(int type, char (&buffer)[24]) {
  if (type == 1 || type == 2) return MessageKind(type);
  std::snprintf(buffer, sizeof buffer, "type %d", type);
  return buffer;
}

Json LogAsJson(const LogInput& input, const LogFileReader& reader, bool withMessages) {
  // The file is null for standard input, as the temporary copy's path would mean nothing to the
  // reader of the document. The models array is made at once, so that a log without models gives
  // [] and not a missing key.
  Json document = {{"file", input.standardInput ? Json(nullptr) : StoredText(input.path)}, {"models", Json::array()}};
  const auto& models = reader.Models().m_List;
  std::size_t index = 0;
  // GetNext moves the position on, so the loop header advances only index. The two must step
  // together: index finds the stated counts that belong to the same model.
  for (POSITION at = models.GetHeadPosition(); at != nullptr; ++index) {
    const CLogModel& model = models.GetNext(at);
    // Json is an ordered type, so the keys come out in the order written here.
    Json shown = {{"name", StoredText(model.m_strName.GetStdString())},
                  {"complete", model.m_nStatus > 0},
                  {"warningCount", model.m_nWarningCount},
                  {"errorCount", model.m_nErrorCount},
                  {"messageCount", model.m_Errors.m_List.GetCount()},
                  {"countNotes", Json::array()}};
    for (const std::string& note : CountNotes(model, reader.Counts()[index]))
      shown["countNotes"].push_back(StoredText(note));
    // Without --messages the key is absent, which keeps "not asked for" apart from a model that
    // has no messages.
    if (withMessages) {
      shown["messages"] = Json::array();
      for (POSITION message = model.m_Errors.m_List.GetHeadPosition(); message != nullptr;) {
        const CLogError& error = model.m_Errors.m_List.GetNext(message);
        shown["messages"].push_back({{"type", error.m_nType},
                                     {"kind", MessageKind(error.m_nType)},
                                     {"level", error.m_nLevel},
                                     {"text", StoredText(error.m_strDescription.GetStdString())}});
      }
    }
    document["models"].push_back(std::move(shown));
  }
  return document;
}

// When the file was last written, in local time with its offset; empty
// when that cannot be read.
std::string ModifiedTime(const std::string& path) {
  // The chain below stops at its first failure, so the time is converted only after stat has
  // filled status. strftime gives 0 when the text does not fit; with a four-digit year it needs 25
  // characters of the 64.
  struct stat status;
  std::tm local{};
  char text[64];
  if (::stat(path.c_str(), &status) != 0 || ::localtime_r(&status.st_mtime, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0) {
    return std::string();
  }
  return text;
}

int RunShow(const Command& self, const ParsedArguments& arguments) {
  LogFileReader reader;
  LogInput input;
  // operands[0] exists because LogCommands declares the command with exactly one operand;
  // RunReport relies on the same.
  if (const auto failed = ReadLog(self, arguments.operands[0], reader, input)) return *failed;
  const bool withMessages = arguments.Has("--messages");
  // Returns before the heading is printed, so that standard output holds the JSON document alone.
  if (arguments.Has("--json")) {
    PrintJson(LogAsJson(input, reader, withMessages));
    return kExitDone;
  }
  // The widths repeat those of the model lines below and must change with them. "Not Complete"
  // fills the 12 characters of the first column, and the name comes last because its length is
  // open.
  std::printf("%-12s %8s %6s %8s  %s\n", "status", "warnings", "errors", "messages", "model");
  const auto& models = reader.Models().m_List;
  std::size_t index = 0;
  for (POSITION at = models.GetHeadPosition(); at != nullptr; ++index) {
    const CLogModel& model = models.GetNext(at);
    // The list's count can be wider than int, which is what %8d takes, hence the cast. A status of
    // zero or less counts as not complete, as in LogAsJson.
    std::printf("%-12s %8d %6d %8d  %s\n", model.m_nStatus > 0 ? "Complete" : "Not Complete", model.m_nWarningCount,
                model.m_nErrorCount, static_cast<int>(model.m_Errors.m_List.GetCount()),
                Printable(model.m_strName.GetStdString()).c_str());
    for (const std::string& note : CountNotes(model, reader.Counts()[index])) {
      std::printf("    ! %s\n", Printable(note).c_str());
    }
    if (!withMessages) continue;
    for (POSITION message = model.m_Errors.m_List.GetHeadPosition(); message != nullptr;) {
      const CLogError& error = model.m_Errors.m_List.GetNext(message);
      // Declared inside the loop but outside the call, so that the text TypeName may build in it
      // is still there when printf reads it.
      char type[24];
      std::printf("    %-8s level %-3d %s\n", TypeName(error.m_nType, type), error.m_nLevel,
                  Printable(error.m_strDescription.GetStdString()).c_str());
    }
  }
  return kExitDone;
}

int RunReport(const Command& self, const ParsedArguments& arguments) {
  const std::string& path = arguments.operands[0];
  const std::string* out = arguments.Value("-o");
  // A null out means that -o was not given, which is fine; an empty name was given but cannot be
  // used. Both option checks come before ReadLog, so that a wrong call fails without consuming
  // standard input.
  if (out != nullptr && out->empty()) return Report(self, kExitError, "the output file name is empty");
  if (IsStandardStream(path) && arguments.Has("--stylesheet")) {
    return Report(self, kExitError, "--stylesheet applies the stylesheet beside the log: it needs a FILE, not -");
  }
  LogFileReader reader;
  LogInput input;
  // The log is read with --stylesheet too, although the transformation gets only the path: a file
  // that is not a processing log is thus refused alike in both modes.
  if (const auto failed = ReadLog(self, path, reader, input)) return *failed;

  std::string page;
  if (arguments.Has("--stylesheet")) {
    StylesheetOutcome outcome = TransformWithNamedStylesheet(path);
    // Problems and diagnostics are printed before the exit code is looked at, so they show however
    // the transformation ended.
    for (const std::string& problem : outcome.problems) Report(self, kExitError, problem);
    // libxml2's and libxslt's own messages, below ours and escaped: they may
    // quote names from the files read.
    std::string line;
    // Takes one line at a time and steps over its newline: "ab\ncd\n" gives "ab" at 0 and "cd" at
    // 3, then at is 6 and the loop ends. A last line without a newline works too, since substr
    // cuts an overlong length to what is left. The step needs the line's size, so line is declared
    // outside.
    for (std::size_t at = 0; at < outcome.diagnostics.size(); at += line.size() + 1) {
      line = outcome.diagnostics.substr(at, outcome.diagnostics.find('\n', at) - at);
      std::fprintf(stderr, "  %s\n", Printable(line).c_str());
    }
    if (outcome.exitCode != kExitDone) return outcome.exitCode;
    page = std::move(outcome.output);
  } else {
    // A log from standard input has no path or time of its own, only those of the temporary copy,
    // so neither is passed on.
    if (input.standardInput) {
      page = HtmlReport(reader.Models(), "standard input", ActiveCharset());
    } else {
      // The full path lets the page name its log wherever it is opened later. lexically_normal
      // works on the text alone and follows no links. If absolute throws, main catches it.
      page = HtmlReport(reader.Models(), std::filesystem::absolute(path).lexically_normal().string(), ActiveCharset(),
                        ModifiedTime(path));
    }
  }
  // Only the page goes to standard output here, without a "wrote" line that would end up inside
  // it. The result of fwrite is not tested because main checks the stream before it exits.
  if (out == nullptr || IsStandardStream(*out)) {
    std::fwrite(page.data(), 1, page.size(), stdout);
    return kExitDone;
  }
  std::string problem;
  if (!WriteWholeFile(*out, page, problem))
    return Report(self, kExitError, "cannot write " + Quoted(*out) + ": " + problem);
  std::printf("wrote %s\n", Quoted(*out).c_str());
  return kExitDone;
}

}  // namespace

// Each entry gives the family, name, operand text, fewest and most operands, options, summary,
// long help and the function to run. The help describes what RunShow and RunReport do, down to the
// "    ! " prefix and the exit statuses, so it must change with them.
std::vector<Command> LogCommands() {
  return {
      {"log", "show", "FILE|-", 1, 1, WithJsonOption({{"--messages", nullptr, "list each model's messages below it"}}),
       "a processing log's models, status and counts",
       "Prints one line per model of the processing log FILE, in the order of the\n"
       "file: its status (Complete or Not Complete), its warning and error counts\n"
       "as the file states them, its number of messages, and its name. With\n"
       "--messages each model's messages follow it, oldest first, with their type\n"
       "(warning for 1, error for 2, else the number) and level. Below a model whose\n"
       "counts are wrong, lines starting with \"    ! \" say so: a count that is not a\n"
       "number or is negative, or counts that differ from the model's messages.\n"
       "\n"
       "FILE - reads the log from standard input.\n"
       "\n"
       "Exit status 2 when FILE cannot be read or is not a processing log.",
       RunShow},
      {"log",
       "report",
       "FILE|-",
       1,
       1,
       {{"-o", "OUT.html", "write the report to OUT.html (- for standard output)"},
        {"--stylesheet", nullptr, "apply the XSL stylesheet that FILE names instead"}},
       "a processing log as an HTML report",
       "Writes the processing log FILE as one self-contained HTML page: a summary\n"
       "row per model (status, warning and error counts), a totals row with the\n"
       "run's verdict, then each model's messages, errors and warnings marked\n"
       "apart, with a filter by type, a search and an errors-first order. The\n"
       "page loads nothing from anywhere; every text of the log is escaped.\n"
       "\n"
       "With --stylesheet the XSL stylesheet that FILE names in its xml-stylesheet\n"
       "instruction (RazivoFiles/RazIvo.xslt as the programs write it) is applied\n"
       "instead. It is looked for relative to FILE's folder and only inside it: an\n"
       "absolute path, a URL, \"..\" or a link leading out is refused (exit status\n"
       "2). Every file the stylesheet opens (includes, imports, document(),\n"
       "entities) must be a regular file inside that folder, links resolved:\n"
       "anything else is refused, unread (exit status 2). The stylesheet may not\n"
       "use the network and writes nothing.\n"
       "Exit status 1 when FILE names no stylesheet or the one it names is missing.\n"
       "\n"
       "FILE - reads the log from standard input (not with --stylesheet, which\n"
       "needs the log's folder); -o - writes to standard output.",
       RunReport},
  };
}

}  // namespace kelmshore::tool
