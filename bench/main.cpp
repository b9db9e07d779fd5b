// Every case runs in this one process, interleaved, so the ratios of the
// summary line compare medians taken side by side under the same noise.
#include "bench_support.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                       "--benchmark_report_aggregates_only=true"};
  std::vector<char*> args{argv[0]};
  for (std::string& flag : defaults) args.push_back(flag.data());
  // Flags given on the command line come later and win. --run20k, ours,
  // adds the long runs that the growth of a run is measured with.
  bool longRuns = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--run20k") {
      longRuns = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  bench::RegisterAddLog();
  bench::RegisterLoad();
  bench::RegisterWriteLog();
  bench::RegisterMru();
  bench::RegisterMemory();
  bench::RegisterRun(longRuns);

  bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::RemoveBenchFiles();
  reporter.PrintTable();
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
