// One AddLog on a logger holding N messages (rebuild and atomic save: the
// logger replaces CreateErrorNode, so the save cannot be taken short),
// against the same document built and saved by pugixml and by tinyxml2,
// each through a temporary file and a rename, and against the bound: the
// same bytes, prepared beforehand, written to a temporary file and renamed.
#include "bench_support.h"
#include "pugixml_log.h"

#include <pugixml.hpp>
#include <tinyxml2.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

// The tinyxml2 case puts the instruction's target name and a space before this text, because
// NewDeclaration takes all that stands between the question marks as one string.
constexpr char kStylesheet[] = "type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"";

// On POSIX, rename replaces an existing target in one step, so each pass of a timed loop can
// overwrite the file left by the pass before it. A failure throws, so a case that did not replace
// its file gives no figure.
void Rename(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) throw std::runtime_error("cannot rename " + from);
}

void AddLogKelmshore(benchmark::State& state, long messages, Folder folder) {
  RebuildingLogger logger(BenchFile(folder, "addlog.xml"));
  // One message short, because the timed AddLog adds the last one before the save. With messages =
  // 100 the logger starts at 99, the save covers 100, and DropLast brings it back to 99.
  logger.Fill(messages - 1);
  for (auto _ : state) {
    logger.AddLog(kDescription, 1, 3);
    // This runs inside the timed loop, but it only takes one entry off the end of a list in
    // memory. Without it the log would grow by one message per pass and later passes would save a
    // larger document than earlier ones.
    logger.DropLast();
  }
  std::remove(logger.GetFileName().c_str());
}

void AddLogPugixml(benchmark::State& state, long messages, Folder folder) {
  const std::string path = BenchFile(folder, "pugixml.xml");
  const std::string temp = path + ".tmp";
  for (auto _ : state) {
    pugi::xml_document document;
    // The document is declared and built inside the loop, so the figure covers construction, save,
    // rename and destruction, as a full rebuild would.
    BuildPugixmlLog(document, messages);
    if (!document.save_file(temp.c_str(), "", pugi::format_raw)) throw std::runtime_error("pugixml save failed");
    Rename(temp, path);
  }
  std::remove(path.c_str());
}

// The document allocates and owns the element, and InsertEndChild only links it under the parent,
// so nothing is freed here. Text is given unescaped: tinyxml2 turns the ampersand of kDescription
// into an entity when it prints.
tinyxml2::XMLElement* AddText(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent, const char* name,
                              const char* text) {
  tinyxml2::XMLElement* element = document.NewElement(name);
  element->SetText(text);
  parent->InsertEndChild(element);
  return element;
}

tinyxml2::XMLElement* AddNumber(tinyxml2::XMLDocument& document, tinyxml2::XMLElement* parent, const char* name,
                                long value) {
  tinyxml2::XMLElement* element = document.NewElement(name);
  // The cast picks the int64_t overload of SetText by name, whatever type long is on the platform.
  element->SetText(static_cast<int64_t>(value));
  parent->InsertEndChild(element);
  return element;
}

void AddLogTinyxml2(benchmark::State& state, long messages, Folder folder) {
  const std::string path = BenchFile(folder, "tinyxml2.xml");
  const std::string temp = path + ".tmp";
  for (auto _ : state) {
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version='1.0' encoding='utf-8'"));
    document.InsertEndChild(document.NewDeclaration((std::string("xml-stylesheet ") + kStylesheet).c_str()));
    tinyxml2::XMLElement* models = document.NewElement("Models");
    document.InsertEndChild(models);
    tinyxml2::XMLElement* model = document.NewElement("Model");
    models->InsertEndChild(model);
    AddText(document, model, "Name", kModelName);
    AddText(document, model, "Status", "Not Complete");
    // Types alternate from 1, so type 2 gets the smaller half. Five messages have types 1, 2, 1,
    // 2, 1, which gives ErrorCount 2 and WarningCount 3, the same split that Fill reaches by
    // counting.
    AddNumber(document, model, "ErrorCount", messages / 2);
    AddNumber(document, model, "WarningCount", messages - messages / 2);
    tinyxml2::XMLElement* errors = document.NewElement("Errors");
    model->InsertEndChild(errors);
    for (long i = 0; i < messages; ++i) {
      tinyxml2::XMLElement* error = document.NewElement("Error");
      errors->InsertEndChild(error);
      AddNumber(document, error, "Type", 1 + i % 2);
      AddNumber(document, error, "Level", 3);
      AddText(document, error, "Description", kDescription);
    }
    // The second argument asks for compact output, without line breaks or indentation, to match
    // the raw format of the pugixml case.
    if (document.SaveFile(temp.c_str(), true) != tinyxml2::XML_SUCCESS)
      throw std::runtime_error("tinyxml2 save failed");
    Rename(temp, path);
  }
  std::remove(path.c_str());
}

void AddLogBound(benchmark::State& state, long messages, Folder folder) {
  const std::string path = BenchFile(folder, "bound.xml");
  BenchLogger logger(path);
  // Filling, saving and reading back all happen before the loop and are not timed. The bytes come
  // from the logger's own save, so the bound writes what a log of this size really holds.
  logger.Fill(messages);
  logger.SaveLogs();
  const std::string bytes = ReadFile(path);
  for (auto _ : state) WriteAndRename(path, bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  std::remove(path.c_str());
}

// What the rebuild must copy alone: the model for CreateModelNode, then each
// message for CreateErrorNode (a derived logger may change what it is given).
void AddLogCopies(benchmark::State& state, long messages, Folder) {
  BenchLogger logger(BenchFile(kTmpfs, "copies.xml"));
  logger.Fill(messages);
  for (auto _ : state) {
    // The loop below walks this copy and copies each message again, so a message is copied once
    // with its model and once alone.
    CLogModel model(logger.Model());
    for (POSITION pos = model.m_Errors.m_List.GetHeadPosition(); pos != nullptr;) {
      CLogError message(model.m_Errors.m_List.GetNext(pos));
      // Using a value from the copy keeps the compiler from dropping a copy that nothing else
      // reads.
      benchmark::DoNotOptimize(message.m_strDescription.GetLength());
    }
  }
}

using Case = void (*)(benchmark::State&, long, Folder);

}  // namespace

void RegisterAddLog() {
  const std::pair<const char*, Case> cases[] = {{"kelmshore", AddLogKelmshore},
                                                {"pugixml", AddLogPugixml},
                                                {"tinyxml2", AddLogTinyxml2},
                                                {"bound", AddLogBound},
                                                {"copies", AddLogCopies}};
  for (Folder folder : {kTmpfs, kDisk}) {
    for (long messages : {100L, 1000L, 10000L}) {
      for (const auto& [peer, run] : cases) {
        if (run == AddLogCopies && folder == kDisk) continue;  // writes nothing
        // PrintSummary looks results up by this exact text, for example
        // addlog/kelmshore/10000/tmpfs. If the format or a peer's name changes here but not there,
        // the lookup finds nothing and the ratio prints as 0.00.
        const std::string name = std::string("addlog/") + peer + "/" + std::to_string(messages) + "/" +
                                 FolderLabel(folder);
        // The arguments after the function are stored with the benchmark and passed on after the
        // state at each run.
        benchmark::RegisterBenchmark(name.c_str(), run, messages, folder)->Unit(benchmark::kMicrosecond);
      }
    }
  }
}

}  // namespace bench
