// One rebuild and save of the processing-log document, as the log does it
// after every message: through XMLProcessor, through pugixml, and as a plain
// write of the same bytes with a rename. Each runs on disk (/var/tmp) and on
// tmpfs (/dev/shm).
#include <kelmshore/kelmshore.h>

#include "platform/file_replace.h"
#include "xml/parser.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace {

using kelmshore::detail::AtomicReplacement;
using kelmshore::detail::Durability;

// Indexed by the second benchmark argument: 0 is the disk folder, 1 is tmpfs.
const char* const kFolders[] = {"/var/tmp", "/dev/shm"};

std::string Target(const benchmark::State& state) {
  // Arguments 1000 and 1 give /dev/shm/kelmshore-bench-1000.xml. The three benchmarks share this
  // path for equal arguments, and each replaces what the one before it left.
  return std::string(kFolders[state.range(1)]) + "/kelmshore-bench-" + std::to_string(state.range(0)) + ".xml";
}

// The log's writer, reduced to its calls: one model holding every message.
class LogWriter : public XMLProcessor {
 public:
  // The helper calls take no parent, so the place where they work comes from m_CurrentElement.
  // Each step down the tree therefore sets that member, and the loop has to set it back before the
  // next message.
  void Rebuild(long messages) {
    Init();
    m_Document.SetProperty("SelectionLanguage", "XPath");
    m_Document.SetAsync(FALSE);
    m_Document.SetPreserveWhiteSpace(TRUE);
    m_Document.AppendChild(m_Document.CreateProcessingInstruction("xml", "version='1.0' encoding='utf-8'"));
    m_Document.AppendChild(m_Document.CreateProcessingInstruction(
        "xml-stylesheet", "type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\""));
    CXMLDOMElement models = m_Document.CreateElement("Models");
    m_CurrentElement = models;
    // The root is appended to the document directly, as there is no parent element for it yet.
    m_Document.AppendChild(models);
    const CXMLDOMElement modelsElement = m_CurrentElement;
    m_CurrentElement = CreateElement("Model");
    CreateTextElement("Name", "C:/Models/bridge deck 12.mdl");
    CreateTextElement("Status", "Not Complete");
    // Types alternate from 1, so for 5 messages two have type 2 and three have type 1: ErrorCount
    // is 2 and WarningCount 3.
    CreateTextElementLong("ErrorCount", messages / 2);
    CreateTextElementLong("WarningCount", messages - messages / 2);
    const CXMLDOMElement model = m_CurrentElement;
    m_CurrentElement = CreateElement("Errors");
    const CXMLDOMElement errors = m_CurrentElement;
    for (long i = 0; i < messages; ++i) {
      m_CurrentElement = CreateElement("Error");
      CreateTextElementLong("Type", 1 + i % 2);
      CreateTextElementLong("Level", 3);
      CreateTextElement("Description", "Member 1043 exceeds the allowed deflection & was checked again");
      // Back to the list element; otherwise the next Error would be created from inside the one
      // just finished, and the messages would nest instead of standing side by side.
      m_CurrentElement = errors;
    }
    // Leaves the position at the root element, as it was before the model was added.
    m_CurrentElement = modelsElement;
  }
  void SaveTo(const std::string& path) { Save(path.c_str(), false); }
};

void BM_XMLProcessor(benchmark::State& state) {
  const std::string path = Target(state);
  // One writer serves all passes, so its construction is not timed, while each pass rebuilds the
  // document and saves it.
  LogWriter writer;
  for (auto _ : state) {
    writer.Rebuild(static_cast<long>(state.range(0)));
    writer.SaveTo(path);
  }
  state.SetComplexityN(state.range(0));
}

struct StringWriter : pugi::xml_writer {
  // pugixml hands over its output in chunks, so each one is appended to what came before.
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
  std::string text;
};

void WriteReplacing(const std::string& path, const std::string& bytes) {
  AtomicReplacement replacement(path, Durability::ProcessCrash);
  // The tests stop at the first nonzero result, so Commit is reached only after Create and Write
  // have both succeeded. The pugixml and plain cases share this path, which leaves the preparation
  // of the bytes as the difference between them.
  if (replacement.Create() != 0 || replacement.Write(bytes.data(), bytes.size()) != 0 || replacement.Commit() != 0) {
    throw std::runtime_error("write failed");
  }
}

void BM_Pugixml(benchmark::State& state) {
  const std::string path = Target(state);
  const long messages = static_cast<long>(state.range(0));
  for (auto _ : state) {
    pugi::xml_document document;
    // pugixml adds a default declaration on saving only when the document has none, so this node
    // is the one that is written.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node stylesheet = document.append_child(pugi::node_pi);
    stylesheet.set_name("xml-stylesheet");
    // For a processing instruction the whole text after the name is a single value, so these look
    // like attributes but are not added as such.
    stylesheet.set_value("type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"");
    pugi::xml_node model = document.append_child("Models").append_child("Model");
    model.append_child("Name").text() = "C:/Models/bridge deck 12.mdl";
    model.append_child("Status").text() = "Not Complete";
    model.append_child("ErrorCount").text() = messages / 2;
    model.append_child("WarningCount").text() = messages - messages / 2;
    pugi::xml_node errors = model.append_child("Errors");
    for (long i = 0; i < messages; ++i) {
      pugi::xml_node error = errors.append_child("Error");
      error.append_child("Type").text() = 1 + i % 2;
      error.append_child("Level").text() = 3;
      error.append_child("Description").text() = "Member 1043 exceeds the allowed deflection & was checked again";
    }
    // A new buffer in each pass means that growing the string is part of the time, along with
    // building the tree and writing the file.
    StringWriter out;
    document.save(out, "", pugi::format_raw);
    WriteReplacing(path, out.text);
  }
  state.SetComplexityN(state.range(0));
}

void BM_PlainWrite(benchmark::State& state) {
  const std::string path = Target(state);
  LogWriter writer;
  // The document is built and saved once before the loop to obtain real bytes. The loop then times
  // nothing but their writing and replacement.
  writer.Rebuild(static_cast<long>(state.range(0)));
  writer.SaveTo(path);
  std::string bytes;
  if (kelmshore::detail::ReadWholeFile(path, bytes) != 0) throw std::runtime_error("read failed");
  for (auto _ : state) WriteReplacing(path, bytes);
  state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int folder = 0; folder < 2; ++folder) {
    // The order inside Args is what the cases rely on: range(0) is the message count and range(1)
    // the folder index. Each benchmark gets six combinations, three sizes in each of two folders.
    for (int messages : {100, 1000, 10000}) b->Args({messages, folder});
  }
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_XMLProcessor)->Apply(Sizes);
BENCHMARK(BM_Pugixml)->Apply(Sizes);
BENCHMARK(BM_PlainWrite)->Apply(Sizes);

}  // namespace

// The macro defines main, so these benchmarks form a program of their own, with the library's
// default reporting and flags.
BENCHMARK_MAIN();
