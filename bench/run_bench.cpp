// A whole processing run as users feel it: from an empty file, one model,
// N messages, the file rewritten after each, on tmpfs. Ours (a logger that
// only sets its file name, and one that replaces CreateErrorNode and so
// takes the rebuild), against pugixml keeping its document and appending
// one node per message, pugixml rebuilding its document per message, and
// the bound: the same growing bytes written each time. The peers save
// through one write of a prepared buffer and a rename, as a competent
// program would.
#include "bench_support.h"
#include "pugixml_log.h"

#include <pugixml.hpp>

#include <sys/uio.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

constexpr char kStylesheet[] = "type=\"text/xsl\" href=\"RazivoFiles/RazIvo.xslt\"";

int TypeOf(long i) { return 1 + static_cast<int>(i % 2); }

// Logger: BenchLogger, which only sets its file name, or RebuildingLogger.
template <class Logger>
void RunKelmshore(benchmark::State& state, long messages) {
  const std::string path = BenchFile(kTmpfs, "run.xml");
  for (auto _ : state) {
    std::remove(path.c_str());
    Logger logger(path);
    logger.AddModelNode(kModelName);
    for (long i = 0; i < messages; ++i) logger.AddLog(kDescription, TypeOf(i), 3);
  }
  std::remove(path.c_str());
}

// pugixml's writer into one buffer, so that a save is one write.
class StringWriter : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
  std::string bytes;
};

void SavePugixml(const pugi::xml_document& document, StringWriter& writer, const std::string& path) {
  writer.bytes.clear();
  document.save(writer, "", pugi::format_raw);
  WriteAndRename(path, writer.bytes);
}

void RunPugixmlAppend(benchmark::State& state, long messages) {
  const std::string path = BenchFile(kTmpfs, "run-pugixml-append.xml");
  StringWriter writer;
  for (auto _ : state) {
    pugi::xml_document document;
    pugi::xml_node model = StartPugixmlLog(document);
    model.append_child("Name").text() = kModelName;
    model.append_child("Status").text() = "Not Complete";
    pugi::xml_text errorCount = model.append_child("ErrorCount").text();
    pugi::xml_text warningCount = model.append_child("WarningCount").text();
    pugi::xml_node errors = model.append_child("Errors");
    long counts[3] = {};
    for (long i = 0; i < messages; ++i) {
      AppendPugixmlError(errors, i);
      ++counts[TypeOf(i)];
      errorCount = counts[2];
      warningCount = counts[1];
      SavePugixml(document, writer, path);
    }
  }
  std::remove(path.c_str());
}

void RunPugixmlRebuild(benchmark::State& state, long messages) {
  const std::string path = BenchFile(kTmpfs, "run-pugixml.xml");
  StringWriter writer;
  for (auto _ : state) {
    for (long n = 1; n <= messages; ++n) {
      pugi::xml_document document;
      BuildPugixmlLog(document, n);
      SavePugixml(document, writer, path);
    }
  }
  std::remove(path.c_str());
}

// The bound: the file of each step, prepared beforehand as its head (the
// counts change), the messages so far and the tail, written with one
// gathering write to a temporary file that is then renamed.
void RunBound(benchmark::State& state, long messages) {
  const std::string path = BenchFile(kTmpfs, "run-bound.xml");
  const std::string temp = path + ".tmp";
  std::string pieces;
  std::vector<std::size_t> ends;
  std::vector<std::string> heads;
  long counts[3] = {};
  for (long i = 0; i < messages; ++i) {
    pieces += "<Error><Type>" + std::to_string(TypeOf(i)) + "</Type><Level>3</Level><Description>";
    for (const char* c = kDescription; *c != '\0'; ++c) pieces += *c == '&' ? std::string("&amp;") : std::string(1, *c);
    pieces += "</Description></Error>";
    ends.push_back(pieces.size());
    ++counts[TypeOf(i)];
    heads.push_back(std::string("<?xml version='1.0' encoding='utf-8'?><?xml-stylesheet ") + kStylesheet +
                    "?><Models><Model><Name>" + kModelName + "</Name><Status>Not Complete</Status><ErrorCount>" +
                    std::to_string(counts[2]) + "</ErrorCount><WarningCount>" + std::to_string(counts[1]) +
                    "</WarningCount><Errors>");
  }
  static const char kTail[] = "</Errors></Model></Models>";
  for (auto _ : state) {
    for (long i = 0; i < messages; ++i) {
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot create " + temp);
      iovec parts[3] = {{const_cast<char*>(heads[static_cast<std::size_t>(i)].data()),
                         heads[static_cast<std::size_t>(i)].size()},
                        {pieces.data(), ends[static_cast<std::size_t>(i)]},
                        {const_cast<char*>(kTail), sizeof kTail - 1}};
      const ssize_t size = static_cast<ssize_t>(parts[0].iov_len + parts[1].iov_len + parts[2].iov_len);
      const bool written = ::writev(fd, parts, 3) == size;
      if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        throw std::runtime_error("cannot write " + path);
      }
    }
  }
  std::remove(path.c_str());
}

using Case = void (*)(benchmark::State&, long);

}  // namespace

void RegisterRun(bool long_runs) {
  const std::pair<const char*, Case> cases[] = {{"kelmshore", RunKelmshore<BenchLogger>},
                                                {"kelmshore-rebuild", RunKelmshore<RebuildingLogger>},
                                                {"pugixml-append", RunPugixmlAppend},
                                                {"pugixml", RunPugixmlRebuild},
                                                {"bound", RunBound}};
  std::vector<long> sizes = {5000};
  if (long_runs) sizes.push_back(20000);
  for (long messages : sizes) {
    for (const auto& [peer, run] : cases) {
      // The long run is for the growth of ours against the bound's.
      if (messages > 5000 && run != RunKelmshore<BenchLogger> && run != RunBound) continue;
      const std::string name = std::string("run/") + peer + "/" + std::to_string(messages);
      benchmark::RegisterBenchmark(name.c_str(), run, messages)->Unit(benchmark::kMillisecond)->Iterations(1);
    }
  }
}

}  // namespace bench
