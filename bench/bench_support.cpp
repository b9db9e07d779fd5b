/*
 * Supplies sample logs, temporary files and result reporting to the benchmark cases. File names
 * carry the process id, which lets one cleanup call at the end find what the run left behind.
 * Timings arrive through ReportRuns, which keeps one result per case name in a map; PrintTable and
 * PrintSummary read that map, so they belong after the benchmarks have run. The summary finds its
 * cases by literal name, and a name with no result counts as zero instead of stopping the output.
 */
#include "bench_support.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

const char* const kModelName = "/srv/models/bridge deck 12.mdl";
// The ampersand is deliberate content: it has to be escaped in XML, so each writer and reader does
// that work once per message.
const char* const kDescription = "Member 1043 exceeds the allowed deflection & was checked again";

std::string FolderPath(Folder folder) { return folder == kTmpfs ? "/dev/shm" : "/var/tmp"; }
const char* FolderLabel(Folder folder) { return folder == kTmpfs ? "tmpfs" : "disk"; }

std::string BenchFile(Folder folder, const std::string& name) {
  // For process 4321, the tmpfs file load.xml becomes /dev/shm/kelmshore-bench-4321-load.xml. Two
  // runs at once therefore do not share files.
  return FolderPath(folder) + "/kelmshore-bench-" + std::to_string(::getpid()) + "-" + name;
}

void RemoveBenchFiles() {
  // The closing dash matters: without it, process 12 would also match the files of process 123.
  const std::string prefix = "kelmshore-bench-" + std::to_string(::getpid()) + "-";
  for (Folder folder : {kDisk, kTmpfs}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FolderPath(folder), error)) {
      // Searching backwards from position 0 can match only at the start of the name. Temporary
      // files match too, since their suffix comes last, and remove_all also takes whole folders,
      // such as the private data home of the list benchmark.
      if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove_all(entry.path(), error);
    }
  }
}

void BenchLogger::Fill(long messages) {
  AddModelNode(kModelName);
  // AddModelNode has to come first, because the messages go to the model at the current position.
  CLogModel& model = m_Models.m_List.GetAt(m_posCurrentModel);
  for (long i = 0; i < messages; ++i) {
    CLogError message;
    message.m_nType = 1 + static_cast<int>(i % 2);
    message.m_nLevel = 3;
    message.m_strDescription = kDescription;
    model.m_Errors.m_List.AddTail(message);
    // The conditional yields the counter itself, so the increment changes the chosen field. Five
    // messages leave 3 warnings and 2 errors.
    ++(message.m_nType == 1 ? model.m_nWarningCount : model.m_nErrorCount);
  }
}

void BenchLogger::DropLast() {
  CLogModel& model = m_Models.m_List.GetAt(m_posCurrentModel);
  // The type is read before RemoveTail, as the entry is gone afterwards. The list must hold at
  // least one message.
  const int type = model.m_Errors.m_List.GetTail().m_nType;
  model.m_Errors.m_List.RemoveTail();
  if (type == 1) --model.m_nWarningCount;
  if (type == 2) --model.m_nErrorCount;
}

int BenchLogger::MessageCount() const { return static_cast<int>(Model().m_Errors.m_List.GetCount()); }

void WriteAndRename(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + temp);
  // One call writes everything, and a short write counts as a failure; it is not continued.
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // The order of the tests matters: close runs first, so the descriptor is released even after a
  // failed write, and rename is reached only when both write and close succeeded.
  if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

// A file that cannot be opened gives an empty string and no exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SummaryReporter::ReportContext(const Context& context) {
  // The context goes to the error stream, which leaves standard output to the table and the
  // summary line.
  PrintBasicContext(&GetErrorStream(), context);
  return true;
}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) std::fprintf(stderr, "%s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
    const bool median = run.run_type == Run::RT_Aggregate;
    if (median && run.aggregate_name != "median") continue;
    // The run name has no aggregate suffix, so single runs and their median share one key. A
    // median replaces a single run, but a single run never replaces a stored median.
    Result& result = m_results[run.run_name.str()];
    // Without repetitions there is no median: the single run stands in.
    if (result.median && !median) continue;
    result = Result{run.GetAdjustedRealTime(), run.time_unit, run.counters, median};
  }
}

void SummaryReporter::PrintTable() const {
  std::printf("%-32s %14s  %s\n", "case", "median time", "counters");
  for (const auto& [name, result] : m_results) {
    // The number, a space and the unit take 11 + 1 + 2 = 14 columns, the width of the heading
    // above them.
    std::printf("%-32s %11.1f %-2s", name.c_str(), result.time, benchmark::GetTimeUnitString(result.unit));
    for (const auto& [counter, value] : result.counters) {
      // Rate counters are scaled to millions per second, so 250000000 prints as 250.0M/s; others
      // print as they are.
      const bool perSecond = (value.flags & benchmark::Counter::kIsRate) != 0;
      std::printf("  %s=%.1f%s", counter.c_str(), perSecond ? value.value / 1e6 : value.value, perSecond ? "M/s" : "");
    }
    std::printf("\n");
  }
}

double SummaryReporter::Time(const std::string& name) const {
  const auto result = m_results.find(name);
  if (result == m_results.end()) return 0.0;
  // Dividing by the unit's multiplier gives seconds: 1500 microseconds become 0.0015. Cases
  // registered in different units can then be compared.
  return result->second.time / benchmark::GetTimeUnitMultiplier(result->second.unit);
}

double SummaryReporter::Counter(const std::string& name, const std::string& counter) const {
  const auto result = m_results.find(name);
  if (result == m_results.end()) return 0.0;
  const auto value = result->second.counters.find(counter);
  return value == result->second.counters.end() ? 0.0 : value->second.value;
}

void SummaryReporter::PrintSummary() const {
  auto ratio = [this](const std::string& over, const std::string& under) {
    const double denominator = Time(under);
    // A case that was filtered out has time zero, so its ratio prints as 0.00 and there is no
    // division by zero.
    return denominator > 0.0 ? Time(over) / denominator : 0.0;
  };
  // The arguments must keep the order of the placeholders. Names ending in iterations:1 carry a
  // suffix the library adds when a case fixes its iteration count.
  std::printf(
      "bench: addlog10k/bound=%.2f addlog10k/pugixml=%.2f addlog1k/bound=%.2f growth10k/1k=%.2f "
      "load/pugixml=%.2f load/libxml2=%.2f writelog/write=%.2f mru/minimal=%.2f mem/msg=%.0f "
      "run5k/bound=%.2f run5k/pugixml-append=%.2f load/pugixml-job=%.2f load/sax2-job=%.2f\n",
      ratio("addlog/kelmshore/10000/tmpfs", "addlog/bound/10000/tmpfs"),
      ratio("addlog/kelmshore/10000/tmpfs", "addlog/pugixml/10000/tmpfs"),
      ratio("addlog/kelmshore/1000/tmpfs", "addlog/bound/1000/tmpfs"),
      ratio("addlog/kelmshore/10000/tmpfs", "addlog/kelmshore/1000/tmpfs"),
      // Speeds: the peer's time over ours.
      ratio("load/pugixml", "load/kelmshore"), ratio("load/libxml2", "load/kelmshore"),
      ratio("writelog/kelmshore", "writelog/write"), ratio("mru/kelmshore", "mru/minimal"),
      Counter("mem/kelmshore/100000/iterations:1", "heap_per_msg"),
      // Times again: ours over the peer's.
      ratio("run/kelmshore/5000/iterations:1", "run/bound/5000/iterations:1"),
      ratio("run/kelmshore/5000/iterations:1", "run/pugixml-append/5000/iterations:1"),
      ratio("load/kelmshore", "load/pugixml-job"), ratio("load/kelmshore", "load/sax2-job"));
  std::fflush(stdout);
}

}  // namespace bench
