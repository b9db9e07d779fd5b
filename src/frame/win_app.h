// The application object of a library built on the class library. It has no
// behaviour: start-up and shut-down are the defaults and nothing is read or
// written at load or unload.
#pragma once

#include <kelmshore/platform/types.h>

namespace kelmshore::detail {

class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr) : m_pszAppName(appName) {}
  virtual ~CWinApp() = default;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }

  const char* m_pszAppName;
};

}  // namespace kelmshore::detail

class CKelmshoreApp : public kelmshore::detail::CWinApp {
 public:
  CKelmshoreApp();
  ~CKelmshoreApp() override;
};
