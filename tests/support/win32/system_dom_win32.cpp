/*
 * Sends class creation to COM's CoCreateInstance while a SystemDomRun lives, if KELMSHORE_TEST_DOM
 * is exactly "system"; else nothing is set up.
 */
#include "support/system_dom.h"

#include "xml/class_factory_seam.h"

#include <objbase.h>

#include <cstdlib>
#include <cstring>

namespace kelmshore::test {
namespace {

HRESULT CreateThroughSystem(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  return ::CoCreateInstance(classId, outer, context, iid, object);
}

struct SystemDom {
  SystemDom() : initialized(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~SystemDom() {
    // Each successful CoInitializeEx, S_FALSE on an already initialised thread included, needs one
    // CoUninitialize; a failed one, as with another apartment model, needs none.
    if (initialized) ::CoUninitialize();
  }
  bool initialized;
  detail::ScopedClassFactory factory{CreateThroughSystem};
};

}  // namespace

bool OnSystemDom() {
  const char* asked = std::getenv("KELMSHORE_TEST_DOM");
  return asked != nullptr && std::strcmp(asked, "system") == 0;
}

SystemDomRun::SystemDomRun() {
  if (OnSystemDom()) m_state = new SystemDom();
}

SystemDomRun::~SystemDomRun() { delete static_cast<SystemDom*>(m_state); }

}  // namespace kelmshore::test
