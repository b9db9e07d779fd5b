// A sample processing run through the library's public API. It keeps a
// processing log through a logger of its own, writes a text log, records the
// models it processes in the recent models list and looks for the companion
// product, inside a demo folder beside the program; --real uses the user's
// own folders.
#include <kelmshore/kelmshore.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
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

}  // namespace

int main(int argc, char** argv) {
  const bool real = argc > 1 && std::strcmp(argv[1], "--real") == 0;
  std::error_code error;
  if (!real) {
    // Before any library call, so that every folder lookup sees it.
    const std::filesystem::path demo = std::filesystem::absolute(argv[0]).lexically_normal().parent_path() / "demo";
    std::filesystem::create_directories(demo, error);
    ::setenv("XDG_DATA_HOME", demo.c_str(), 1);
    std::printf("Demo mode: application data under %s (pass --real for your own folders)\n\n", demo.c_str());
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
  std::printf("\nRecent models list:\n  %s\n", recent.GetFileName().GetString());
  CArray<CRecentModelEntry, CRecentModelEntry> entries;
  recent.LoadFile(entries);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    std::printf("  [%c] %s\n", entries[i].m_bChecked ? 'x' : ' ', entries[i].m_strModelName.GetString());
  }
  std::printf("\nCompanion product generation: %d\n", GetInstalledLindqvartGen());
  return 0;
}
