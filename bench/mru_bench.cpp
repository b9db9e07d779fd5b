// UpdateMRUList on a 40-entry list against a minimal read, change, write
// of a temporary file and rename in plain C, on tmpfs. The peer syncs the
// file and its folder as the list's save does, so the work is the same.
#include "bench_support.h"

#include <kelmshore/frame/folders.h>
#include <kelmshore/mru/mru_model.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace bench {
namespace {

constexpr int kEntries = 40;

std::string EntryLine(int index) {
  return std::string(index < 10 ? "1" : "0") + "/srv/models/area " + std::to_string(index) + "/pump station.dat";
}

// The product folder under a private XDG_DATA_HOME on tmpfs, with a full list.
std::string PrepareList() {
  static const std::string file = [] {
    const std::string home = BenchFile(kTmpfs, "xdg");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    char folder[MAX_PATH] = {};
    if (GetAppDataPath(folder) < 0) throw std::runtime_error("no product folder");
    std::filesystem::create_directories(folder);
    return CMRUModel().GetFileName().GetStdString();
  }();
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + file);
  for (int i = 0; i < kEntries; ++i) std::fprintf(out, "%s\r\n", EntryLine(i).c_str());
  std::fclose(out);
  return file;
}

void MruKelmshore(benchmark::State& state) {
  PrepareList();
  CMRUModel list;
  int next = 0;
  for (auto _ : state) list.UpdateMRUList(EntryLine(next++ % kEntries).c_str());
}

void SyncFolderOf(const std::string& path) {
  const int fd = ::open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The whole update as a C program would write it: lines in a fixed table.
void MinimalUpdate(const std::string& path, const char* line) {
  static char lines[kEntries + 1][512];
  int count = 0;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    while (count < kEntries && std::fgets(lines[count], sizeof lines[count], in) != nullptr) {
      lines[count][std::strcspn(lines[count], "\r\n")] = '\0';
      if (lines[count][0] != '\0') ++count;
    }
    std::fclose(in);
  }
  for (int i = 0; i < count; ++i) {
    if (strcasecmp(lines[i] + 1, line + 1) == 0) {
      std::memmove(lines[i], lines[i + 1], sizeof lines[0] * static_cast<std::size_t>(count - i - 1));
      --count;
      break;
    }
  }
  int at = 0;
  if (line[0] == '0') {
    while (at < count && lines[at][0] == '1') ++at;
  }
  std::memmove(lines[at + 1], lines[at], sizeof lines[0] * static_cast<std::size_t>(count - at));
  std::snprintf(lines[at], sizeof lines[at], "%s", line);
  ++count;
  const std::string temp = path + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + temp);
  for (int i = 0; i < count && i < kEntries; ++i) std::fprintf(out, "%s\r\n", lines[i]);
  std::fflush(out);
  ::fsync(::fileno(out));
  std::fclose(out);
  if (std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot rename " + temp);
  SyncFolderOf(path);
}

void MruMinimal(benchmark::State& state) {
  const std::string path = PrepareList();
  int next = 0;
  for (auto _ : state) MinimalUpdate(path, EntryLine(next++ % kEntries).c_str());
}

}  // namespace

void RegisterMru() {
  benchmark::RegisterBenchmark("mru/kelmshore", MruKelmshore)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("mru/minimal", MruMinimal)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
