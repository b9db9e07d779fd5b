// LoadLogs of a 100 000-message log against parsing the same file alone
// with pugixml's load_file and with libxml2's xmlReadFile, and against the
// same job done with each: pugixml's tree and libxml2's SAX2 callbacks,
// each extracting the same records.
#include "bench_support.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// Serves both to write the file and to check what was read back, so the two cannot drift apart.
constexpr long kLoadMessages = 100000;

// The log file, written once for every load case.
const std::string& LogFile() {
  // A local static is initialised on the first call only, so whichever load case runs first writes
  // the file. Callers fetch the path before their timed loop, which keeps this work out of the
  // figures. No load case removes the file, because with interleaved runs another may still need
  // it.
  static const std::string path = [] {
    std::string file = BenchFile(kTmpfs, "load.xml");
    BenchLogger logger(file);
    logger.Fill(kLoadMessages);
    logger.SaveLogs();
    return file;
  }();
  return path;
}

// This reads the whole file to measure it, so callers use it after the loop, where it is not
// timed.
int64_t FileSize(const std::string& path) { return static_cast<int64_t>(ReadFile(path).size()); }

void LoadKelmshore(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
    // A new logger for each pass means that every load starts from an empty one, and that freeing
    // the loaded messages is part of the time.
    BenchLogger logger(path);
    if (!logger.LoadLogs() || logger.MessageCount() != kLoadMessages) throw std::runtime_error("load failed");
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void LoadPugixml(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) throw std::runtime_error("pugixml load failed");
    // Touching the root keeps the parse result in use. No records are extracted here; that is the
    // job case further down.
    benchmark::DoNotOptimize(document.first_child());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void LoadLibxml2(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
    // With no encoding given, libxml2 takes it from the document. The caller owns the returned
    // tree, so xmlFreeDoc must run in each pass, and its cost is part of the figure.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr) throw std::runtime_error("libxml2 load failed");
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// The records a job-equivalent reader extracts, as the logger's are.
struct Message {
  int type = 0;
  int level = 0;
  std::string description;
};
struct Model {
  std::string name;
  // 1 when the status text is exactly "Complete", otherwise 0; the sample log's "Not Complete"
  // gives 0.
  int status = 0;
  int warnings = 0;
  int errors = 0;
  std::vector<Message> messages;
};

void CheckJob(const std::vector<Model>& models) {
  // The sample has one model with all the messages. Checking the counts in every pass stops a
  // reader that skipped records from looking fast.
  if (models.size() != 1 || models[0].messages.size() != static_cast<std::size_t>(kLoadMessages)) {
    throw std::runtime_error("job load failed");
  }
}

// Text without a leading number gives 0. As pugixml's child_value returns an empty string for an
// absent child, a missing count also reads as 0.
int Number(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

void LoadPugixmlJob(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) throw std::runtime_error("pugixml load failed");
    std::vector<Model> models;
    for (pugi::xml_node m : document.child("Models").children("Model")) {
      // The reference stays valid through the loop body, because the vector of models grows again
      // only when the next pass begins. The same holds for each message below.
      Model& model = models.emplace_back();
      model.name = m.child_value("Name");
      model.status = std::strcmp(m.child_value("Status"), "Complete") == 0 ? 1 : 0;
      model.errors = Number(m.child_value("ErrorCount"));
      model.warnings = Number(m.child_value("WarningCount"));
      for (pugi::xml_node e : m.child("Errors").children("Error")) {
        Message& message = model.messages.emplace_back();
        message.type = Number(e.child_value("Type"));
        message.level = Number(e.child_value("Level"));
        message.description = e.child_value("Description");
      }
    }
    CheckJob(models);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

// SAX2: the text of the innermost element is gathered, and taken where the
// element ends.
struct SaxJob {
  std::vector<Model> models;
  std::string text;
};

void SaxStart(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
              const xmlChar**) {
  SaxJob& job = *static_cast<SaxJob*>(context);
  // Clearing at each start tag drops whatever the parent had gathered so far. For a Level element
  // holding 3, the start clears the buffer, the text callback appends "3", and the end callback
  // stores 3 in the newest message.
  job.text.clear();
  const char* element = reinterpret_cast<const char*>(name);
  if (std::strcmp(element, "Model") == 0) job.models.emplace_back();
  // The new record is added at the start tag, so that the Type, Level and Description ending
  // inside it find it at the back of the list. An Error outside a model is ignored.
  if (std::strcmp(element, "Error") == 0 && !job.models.empty()) job.models.back().messages.emplace_back();
}

void SaxEnd(void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
  SaxJob& job = *static_cast<SaxJob*>(context);
  if (job.models.empty()) return;
  Model& model = job.models.back();
  const char* element = reinterpret_cast<const char*>(name);
  // Fields of a message need one to exist already; without that check, back() would be called on
  // an empty vector.
  if (std::strcmp(element, "Description") == 0 && !model.messages.empty()) {
    model.messages.back().description = job.text;
  } else if (std::strcmp(element, "Type") == 0 && !model.messages.empty()) {
    model.messages.back().type = Number(job.text.c_str());
  } else if (std::strcmp(element, "Level") == 0 && !model.messages.empty()) {
    model.messages.back().level = Number(job.text.c_str());
  } else if (std::strcmp(element, "Name") == 0) {
    model.name = job.text;
  } else if (std::strcmp(element, "Status") == 0) {
    model.status = job.text == "Complete" ? 1 : 0;
  } else if (std::strcmp(element, "ErrorCount") == 0) {
    model.errors = Number(job.text.c_str());
  } else if (std::strcmp(element, "WarningCount") == 0) {
    model.warnings = Number(job.text.c_str());
  }
  // Without this, the text of a finished child would still be in the buffer when its parent ends.
  job.text.clear();
}

void SaxText(void* context, const xmlChar* text, int length) {
  // The parser may deliver one element's text in several pieces, for example around the escaped
  // ampersand of the description, so pieces are appended. They are not null-terminated, hence the
  // explicit length.
  static_cast<SaxJob*>(context)->text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

void LoadSax2Job(benchmark::State& state) {
  const std::string& path = LogFile();
  xmlSAXHandler handler;
  // A null callback is skipped by the parser, so zeroing the structure leaves just the three set
  // below, and no tree is built.
  std::memset(&handler, 0, sizeof handler);
  // This value tells libxml2 that the structure has the SAX2 fields; without it the
  // namespace-aware start and end callbacks would not be used.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = SaxStart;
  handler.endElementNs = SaxEnd;
  handler.characters = SaxText;
  for (auto _ : state) {
    SaxJob job;
    // The job's address comes back as the context argument of each callback. The job is new in
    // each pass, so no records carry over.
    if (xmlSAXUserParseFile(&handler, &job, path.c_str()) != 0) throw std::runtime_error("libxml2 SAX2 load failed");
    CheckJob(job.models);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

}  // namespace

void RegisterLoad() {
  // These names are the keys PrintSummary uses for its load ratios, so both must change together.
  benchmark::RegisterBenchmark("load/kelmshore", LoadKelmshore)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/pugixml", LoadPugixml)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/libxml2", LoadLibxml2)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/pugixml-job", LoadPugixmlJob)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/sax2-job", LoadSax2Job)->Unit(benchmark::kMillisecond);
}

}  // namespace bench
