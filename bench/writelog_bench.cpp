// CLogFile::WriteLog, which flushes every message, against a plain write(2)
// of each line and spdlog flushing after every message. All on tmpfs, so
// the figure is what each adds to the system call.
#include "bench_support.h"

#include <kelmshore/textlog/log_file.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {
namespace {

// Already carries its prefix and line ending, so WriteLogWrite times the system call and no
// formatting.
constexpr char kLine[] = "Warning: Member 1043 exceeds the allowed deflection & was checked again\r\n";

void WriteLogKelmshore(benchmark::State& state) {
  const std::string path = BenchFile(kTmpfs, "textlog.log");
  {
    // The inner scope destroys the logger before std::remove deletes its file.
    CLogFile log;
    log.SetFileName(path.c_str());
    for (auto _ : state) log.WriteLog(kDescription, CLogFile::MsgWarning);
  }
  std::remove(path.c_str());
}

void WriteLogWrite(benchmark::State& state) {
  const std::string path = BenchFile(kTmpfs, "write.log");
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  // Measured once, outside the timed loop, so that strlen adds nothing to the figure.
  const std::size_t size = std::strlen(kLine);
  for (auto _ : state) {
    // A short write counts as a failure just as -1 does; otherwise an iteration could be timed for
    // less than the whole line.
    if (::write(fd, kLine, size) != static_cast<ssize_t>(size)) throw std::runtime_error("write failed");
  }
  ::close(fd);
  std::remove(path.c_str());
}

void WriteLogSpdlog(benchmark::State& state) {
  const std::string path = BenchFile(kTmpfs, "spdlog.log");
  {
    // The _st sink takes no mutex, which is enough for one thread, and true truncates what an
    // earlier run left.
    spdlog::logger logger("bench", std::make_shared<spdlog::sinks::basic_file_sink_st>(path, true));
    logger.set_pattern("Warning: %v");
    // trace is the lowest level, so the warning below reaches it and each message is flushed
    // instead of waiting in the stdio buffer.
    logger.flush_on(spdlog::level::trace);
    for (auto _ : state) logger.warn(kDescription);
  }
  std::remove(path.c_str());
}

}  // namespace

void RegisterWriteLog() {
  benchmark::RegisterBenchmark("writelog/kelmshore", WriteLogKelmshore);
  benchmark::RegisterBenchmark("writelog/write", WriteLogWrite);
  benchmark::RegisterBenchmark("writelog/spdlog", WriteLogSpdlog);
}

}  // namespace bench
