/*
 * Holds a library from construction until Close or the destructor, whichever comes first.
 */
#include "support/loaded_library.h"

#include <windows.h>

namespace kelmshore::test {

LoadedLibrary::LoadedLibrary(const char* path) : m_handle(::LoadLibraryA(path)) {
  if (m_handle == nullptr) m_error = "LoadLibrary failed with error " + std::to_string(::GetLastError());
}

LoadedLibrary::~LoadedLibrary() { Close(); }

void* LoadedLibrary::Symbol(const char* name) const {
  if (m_handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

bool LoadedLibrary::Close() {
  // False also means nothing was loaded; clearing the handle below keeps the destructor from
  // freeing the library a second time.
  if (m_handle == nullptr) return false;
  const bool closed = ::FreeLibrary(static_cast<HMODULE>(m_handle)) != 0;
  m_handle = nullptr;
  return closed;
}

}  // namespace kelmshore::test
