// Heap bytes per message of a logger holding 100 000 messages with its
// document built, as glibc's allocator counts them.
#include "bench_support.h"

#include <malloc.h>

#include <memory>

namespace bench {
namespace {

constexpr long kMessages = 100000;

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void MemoryKelmshore(benchmark::State& state) {
  const std::string path = BenchFile(kTmpfs, "memory.xml");
  double perMessage = 0.0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto logger = std::make_unique<BenchLogger>(path);
    logger->Fill(kMessages);
    logger->SaveLogs();
    const std::size_t after = HeapInUse();
    perMessage = static_cast<double>(after - before) / kMessages;
  }
  state.counters["heap_per_msg"] = perMessage;
  std::remove(path.c_str());
}

}  // namespace

void RegisterMemory() {
  benchmark::RegisterBenchmark("mem/kelmshore/100000", MemoryKelmshore)->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace bench
