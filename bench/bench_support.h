// What the benchmark cases share: where they write, the sample log, the
// bound's plain write-and-rename, and the medians the summary line needs.
#pragma once

#include <kelmshore/log/xml_logger.h>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace bench {

// tmpfs for the CPU figures, a disk folder for the table.
enum Folder { kDisk = 0, kTmpfs = 1 };
std::string FolderPath(Folder folder);
const char* FolderLabel(Folder folder);
std::string BenchFile(Folder folder, const std::string& name);
// Removes whatever BenchFile named in this run.
void RemoveBenchFiles();

extern const char* const kModelName;
extern const char* const kDescription;

// A logger of the kind the product's programs derive, holding one model.
class BenchLogger : public XMLLogger {
 public:
  explicit BenchLogger(const std::string& path) { m_strXMLFileName = path.c_str(); }
  // Fills the model without a save per message, as a long run has.
  void Fill(long messages);
  // Takes the newest message back off, so a repeated AddLog keeps the size.
  void DropLast();
  int MessageCount() const;
  const CLogModel& Model() const { return m_Models.m_List.GetHead(); }
  std::string GetFileName() const { return m_strXMLFileName.GetStdString(); }
};

// A logger that replaces one writer operation, changing nothing: every
// save takes the rebuild.
class RebuildingLogger : public BenchLogger {
 public:
  using BenchLogger::BenchLogger;

 protected:
  int CreateErrorNode(CXMLDOMNode& node, CLogError* error) override { return XMLLogger::CreateErrorNode(node, error); }
};

// The bound: the bytes written to a temporary file that is then renamed.
void WriteAndRename(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Collects the median time of each case, by its name; the cases run
// interleaved, so the table is printed in name order once all have run.
class SummaryReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void PrintTable() const;
  void PrintSummary() const;

 private:
  struct Result {
    double time = 0.0;
    benchmark::TimeUnit unit = benchmark::kNanosecond;
    benchmark::UserCounters counters;
    bool median = false;
  };
  double Time(const std::string& name) const;
  double Counter(const std::string& name, const std::string& counter) const;
  std::map<std::string, Result> m_results;
};

void RegisterAddLog();
void RegisterLoad();
void RegisterWriteLog();
void RegisterMru();
void RegisterMemory();
// With long_runs, also the 20 000-message run of ours and of the bound.
void RegisterRun(bool long_runs);

}  // namespace bench
