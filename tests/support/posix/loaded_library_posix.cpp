/*
 * Holds one dlopen handle, where null means not loaded or already closed.
 */
#include "support/loaded_library.h"

#include <dlfcn.h>

namespace kelmshore::test {

LoadedLibrary::LoadedLibrary(const char* path) : m_handle(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
  if (m_handle == nullptr) m_error = ::dlerror();
}

LoadedLibrary::~LoadedLibrary() { Close(); }

void* LoadedLibrary::Symbol(const char* name) const { return m_handle == nullptr ? nullptr : ::dlsym(m_handle, name); }

bool LoadedLibrary::Close() {
  if (m_handle == nullptr) return false;
  const bool closed = ::dlclose(m_handle) == 0;
  // Cleared even when dlclose fails, so that the destructor does not close the handle a second
  // time.
  m_handle = nullptr;
  return closed;
}

}  // namespace kelmshore::test
