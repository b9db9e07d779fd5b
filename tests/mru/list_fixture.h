// A product folder of its own for each test, with helpers to write and read
// the list file as bytes and to show entry arrays as entry lines.
#pragma once

#include <kelmshore/frame/folders.h>
#include <kelmshore/mru/mru_model.h>

#include "support/app_data.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kelmshore::test {

// Child programs say how far they got by creating marker files, which the
// parent waits for (at most a minute): the same on every platform.
inline void Mark(const std::string& marker) { WriteFileBytes(marker, ""); }

inline bool WaitForMark(const std::string& marker) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!PathExists(marker)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using EntryArray = CArray<CRecentModelEntry, CRecentModelEntry>;
using Lines = std::vector<std::string>;

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[MAX_PATH];
    ASSERT_GE(GetAppDataPath(folder), 0);
    m_folder = folder;
    std::filesystem::create_directories(m_folder);
    // On Windows the folder is the user's own, kept from test to test:
    // each starts without the lists and what their saves leave beside them.
    for (const auto& item : std::filesystem::directory_iterator(m_folder)) {
      const std::string name = item.path().filename().string();
      if (name.find(".mru") != std::string::npos) std::filesystem::remove(item.path());
    }
  }

  std::string ListPath(const char* name = "veltranex.mru") const { return m_folder + name; }
  std::string ReadList() const { return ReadFileBytes(ListPath()); }
  void WriteList(const std::string& bytes) const { WriteFileBytes(ListPath(), bytes); }

  // Every line followed by CR LF, as the list is stored.
  static std::string Stored(const Lines& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
  }

  static Lines EntryLines(const EntryArray& entries) {
    Lines lines;
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
      lines.push_back((entries[i].m_bChecked ? "1" : "0") + std::string(entries[i].m_strPath));
    }
    return lines;
  }

  static EntryArray Entries(const Lines& lines) {
    EntryArray entries;
    for (const std::string& line : lines) entries.Add(CRecentModelEntry(line.c_str()));
    return entries;
  }

  Lines LoadedLines(CMRUModel& list) const {
    EntryArray entries;
    list.LoadFile(entries);
    return EntryLines(entries);
  }

  TempDir m_dir;
  ScopedAppDataBase m_dataHome{m_dir.path()};
  std::string m_folder;  // ends in a separator
};

}  // namespace kelmshore::test
