// A sample processing run through the library's public API.
#include <kelmshore/kelmshore.h>

#include <cstdio>

namespace {

struct Folder {
  const char* label;
  int (*get)(char*);
};

}  // namespace

int main() {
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

  char appData[MAX_PATH];
  if (GetAppDataPath(appData) >= 0) {
    CString recentList;
    recentList.Format("%s/%s", appData, "veltranex.mru");
    std::printf("\nA processing run would record its models in:\n  %s\n", recentList.GetString());
  }
  return 0;
}
