#include "frame/win_app.h"

CKelmshoreApp::CKelmshoreApp() : CWinApp(nullptr) {}
CKelmshoreApp::~CKelmshoreApp() = default;

namespace {

// The one application object, constructed at load and destroyed at unload.
const CKelmshoreApp theApp;

}  // namespace
