// A minimal program of the product: it reads its folder and formats a text
// in the class library's style.
#include <kelmshore/kelmshore.h>

#include <cstdio>

int main() {
  char path[MAX_PATH];
  const int length = GetAppDataPath(path);
  if (length < 0) {
    std::printf("no application data folder\n");
    return 1;
  }
  CString message;
  message.Format("%s holds %d bytes", CString(path), length);
  std::printf("%s\n", message.GetString());
  return 0;
}
