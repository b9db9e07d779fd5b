// A sample processing run through the library's public API. It keeps a
// processing log through a logger of its own, writes a text log, records the
// models it processes in the recent models list, looks for the companion
// product and writes the processing log's HTML report, inside a demo folder
// beside the program (with a registry store that registers the companion
// product); --real uses the user's own folders and the machine's registry.
#include "html_report.h"
#include "log_reading.h"

#include <kelmshore/kelmshore.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <system_error>

namespace {

struct Folder {
  const char* label;
  int (*get)(char*);
};

struct Model {
  const char* path;
  bool checked;
  const char* warning;  // nullptr when the model processes cleanly
  const char* error;    // nullptr when the model completes
};

// The program's own logger: it names the file and opens one model after
// another in the same log.
class RunLogger : public XMLLogger {
 public:
  explicit RunLogger(const CString& fileName) { m_strXMLFileName = fileName; }
  void StartModel(const char* name) {
    CLogModel model;
    model.m_strName = name;
    m_posCurrentModel = m_Models.m_List.AddTail(model);
  }
  CString FileName() { return GetXMLFileName(); }
};

void PrintFolders() {
  const Folder folders[] = {
      {"application data", GetAppDataPath},
      {"program data", GetPrgmDataPath},
      {"shared documents", GetUsersDocPath},
  };
  std::printf("Product folders:\n");
  for (const Folder& folder : folders) {
    char path[MAX_PATH];
    const int length = folder.get(path);
    if (length < 0) {
      std::printf("  %-17s (not available: 0x%08X)\n", folder.label, static_cast<unsigned>(length));
    } else {
      std::printf("  %-17s %s\n", folder.label, path);
    }
  }
}

// Text inside the double quotes of a .reg value.
std::string RegistryText(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// A registry store in the demo folder where the companion product is
// registered, as its installer would register it, with a stand-in program
// file. The registration file, or an empty path when it could not be written.
std::filesystem::path RegisterDemoCompanion(const std::filesystem::path& demo) {
  const std::filesystem::path store = demo / "registry";
  const std::filesystem::path program = demo / "lindqvart" / "lindqvart";
  std::error_code error;
  std::filesystem::create_directories(store, error);
  std::filesystem::create_directories(program.parent_path(), error);
  // Set whatever happens, so that the demo never reads the machine's registry.
  ::setenv("KELMSHORE_REGISTRY_DIR", store.c_str(), 1);
  std::filesystem::path registration = store / "50-lindqvart.reg";
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Lindqvart\\{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}]\r\n"
      "\"ApplicationPath\"=\"" +
      RegistryText(program.string()) +
      "\"\r\n"
      "\"Version\"=\"10.9.0.1200\"\r\n";
  std::string problem;
  const bool written =
      kelmshore::tool::WriteWholeFile(program.string(), "stand-in for the companion product's program\n", problem) &&
      kelmshore::tool::WriteWholeFile(registration.string(), text, problem);
  if (written) return registration;
  std::printf("The demo registry store could not be written (%s).\n", problem.c_str());
  return {};
}

// The processing log as the tool's HTML report, read back from its file.
bool WriteReport(const CString& logName, const std::string& reportName) {
  kelmshore::tool::LogFileReader reader;
  if (reader.Read(logName.GetString()) != kelmshore::tool::LogFileReader::Result::Read) return false;
  std::string problem;
  return kelmshore::tool::WriteWholeFile(
      reportName, kelmshore::tool::HtmlReport(reader.Models(), logName.GetString(), kelmshore::tool::ActiveCharset()),
      problem);
}

}  // namespace

int main(int argc, char** argv) {
  const bool real = argc > 1 && std::strcmp(argv[1], "--real") == 0;
  std::error_code error;
  std::filesystem::path registration;
  if (!real) {
    // Before any library call, so that every folder lookup sees it.
    const std::filesystem::path demo = std::filesystem::absolute(argv[0]).lexically_normal().parent_path() / "demo";
    std::filesystem::create_directories(demo, error);
    ::setenv("XDG_DATA_HOME", demo.c_str(), 1);
    registration = RegisterDemoCompanion(demo);
    std::printf(
        "Demo mode: application data and registry store under %s\n(pass --real for your own folders and "
        "the machine's registry)\n\n",
        demo.c_str());
  }
  PrintFolders();

  char appData[MAX_PATH];
  if (GetAppDataPath(appData) < 0) {
    std::printf("\nNo application data folder: nothing recorded.\n");
    return 1;
  }
  // The library never creates the product folder; the program does.
  std::filesystem::create_directories(appData, error);

  const Model models[] = {
      {"/srv/models/Area 2/pump.dat", true, nullptr, nullptr},
      {"/srv/models/Area 2/valve.dat", false, "valve has no supports; default supports used", nullptr},
      {"/srv/jobs/line 7.dat", false, "segment 4 is shorter than its fittings",
       "line 7 has no outlet: processing stopped"},
  };
  RunLogger processingLog(CString(appData) + "processing_run.xml");
  const CString logName = CString(appData) + "processing_run.log";
  CLogFile log;
  log.SetFileName(logName);
  log.WriteString("Processing run");
  CMRUModel recent;
  for (const Model& model : models) {
    log.WriteString(CString("Model ") + model.path);
    processingLog.StartModel(model.path);
    processingLog.AddLog("model read", 0, 1);
    if (model.warning != nullptr) {
      log.WriteLog(model.warning, CLogFile::MsgWarning);
      processingLog.AddLog(model.warning, 1, 2);
    }
    if (model.error != nullptr) {
      log.WriteLog(model.error, CLogFile::MsgError);
      processingLog.AddLog(model.error, 2, 3);
    }
    processingLog.SetModelStatus(model.error == nullptr ? 1 : 0);
    processingLog.SaveLogs();
    recent.UpdateMRUList(CString(model.checked ? "1" : "0") + model.path);
  }
  log.WriteBlankLine();
  CString summary;
  summary.Format("%d models processed", static_cast<int>(sizeof models / sizeof models[0]));
  log.WriteString(summary);
  log.CloseFile();

  std::printf("\nProcessing log (rewritten after every message):\n  %s\n", processingLog.FileName().GetString());
  std::printf("\nText log:\n  %s\n", logName.GetString());
  // Shown without the doubled separator that the library keeps in the name.
  std::printf("\nRecent models list:\n  %s\n",
              std::filesystem::path(recent.GetFileName().GetString()).lexically_normal().c_str());
  CArray<CRecentModelEntry, CRecentModelEntry> entries;
  recent.LoadFile(entries);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    std::printf("  [%c] %s\n", entries[i].m_bChecked ? 'x' : ' ', entries[i].m_strModelName.GetString());
  }
  std::printf("\nCompanion product generation: %d\n", GetInstalledLindqvartGen());
  if (!registration.empty()) std::printf("  registered in %s\n", registration.c_str());

  const std::string reportName = std::string(appData) + "processing_run.html";
  if (!WriteReport(processingLog.FileName(), reportName)) {
    std::printf("\nThe HTML report could not be written.\n");
    return 1;
  }
  std::printf("\nHTML report of the processing log:\n  %s\n", reportName.c_str());
  return 0;
}
