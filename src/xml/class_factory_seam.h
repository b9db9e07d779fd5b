// A seam through which a test creates the DOM's classes with another
// factory (on Windows the system's COM), so that the same suites drive a
// second engine. Each thread has its own, none unless a test installs one.
#pragma once

#include <kelmshore/xml/com.h>

namespace kelmshore::detail {

using ClassFactory = HRESULT (*)(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object);

// Installs a factory on the calling thread for a scope; scopes nest.
class ScopedClassFactory {
 public:
  explicit ScopedClassFactory(ClassFactory factory) : m_previous(s_active) { s_active = factory; }
  ~ScopedClassFactory() { s_active = m_previous; }
  ScopedClassFactory(const ScopedClassFactory&) = delete;
  ScopedClassFactory& operator=(const ScopedClassFactory&) = delete;

  static ClassFactory Active() { return s_active; }

 private:
  static inline thread_local ClassFactory s_active = nullptr;
  ClassFactory m_previous;
};

}  // namespace kelmshore::detail
