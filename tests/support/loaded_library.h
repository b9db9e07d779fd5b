// A shared library loaded at run time, as the product's programs load it
// (dlopen on POSIX, LoadLibrary on Windows); unloaded by Close or at the end.
#pragma once

#include <string>

namespace kelmshore::test {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* path);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool IsLoaded() const { return m_handle != nullptr; }
  const std::string& Error() const { return m_error; }
  void* Symbol(const char* name) const;
  // True when the library was unloaded without error.
  bool Close();

 private:
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace kelmshore::test
