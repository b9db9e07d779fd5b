// LoadLogs of a 100 000-message log against parsing the same file alone
// with pugixml's load_file and with libxml2's xmlReadFile.
#include "bench_support.h"

#include <libxml/parser.h>
#include <pugixml.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

constexpr long kLoadMessages = 100000;

// The log file, written once for every load case.
const std::string& LogFile() {
  static const std::string path = [] {
    std::string file = BenchFile(kTmpfs, "load.xml");
    BenchLogger logger(file);
    logger.Fill(kLoadMessages);
    logger.SaveLogs();
    return file;
  }();
  return path;
}

int64_t FileSize(const std::string& path) { return static_cast<int64_t>(ReadFile(path).size()); }

void LoadKelmshore(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(document.first_child());
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

void LoadLibxml2(benchmark::State& state) {
  const std::string& path = LogFile();
  for (auto _ : state) {
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, 0);
    if (document == nullptr) throw std::runtime_error("libxml2 load failed");
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(state.iterations() * FileSize(path));
}

}  // namespace

void RegisterLoad() {
  benchmark::RegisterBenchmark("load/kelmshore", LoadKelmshore)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/pugixml", LoadPugixml)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("load/libxml2", LoadLibxml2)->Unit(benchmark::kMillisecond);
}

}  // namespace bench
