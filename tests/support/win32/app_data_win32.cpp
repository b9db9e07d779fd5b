#include "support/app_data.h"

#include <windows.h>

#include <vector>

namespace kelmshore::test {
namespace {

// Where the shell keeps the user's choice of folders; SHGetFolderPath
// reads it on every call, and child processes see it too.
constexpr const char* kUserShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const char* kAppData = "AppData";

class ShellFoldersKey {
 public:
  ShellFoldersKey() {
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &m_key) !=
        ERROR_SUCCESS) {
      m_key = nullptr;
    }
  }
  ~ShellFoldersKey() {
    if (m_key != nullptr) ::RegCloseKey(m_key);
  }
  ShellFoldersKey(const ShellFoldersKey&) = delete;
  ShellFoldersKey& operator=(const ShellFoldersKey&) = delete;

  std::optional<std::string> Read() const {
    DWORD size = 0;
    if (m_key == nullptr || ::RegQueryValueExA(m_key, kAppData, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::vector<char> data(size + 1, '\0');
    if (::RegQueryValueExA(m_key, kAppData, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::string(data.data());
  }

  // The default spelling is unexpanded (%USERPROFILE%\...): written back as it was read.
  void Write(const std::optional<std::string>& value) const {
    if (m_key == nullptr) return;
    if (!value) {
      ::RegDeleteValueA(m_key, kAppData);
      return;
    }
    ::RegSetValueExA(m_key, kAppData, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                     static_cast<DWORD>(value->size() + 1));
  }

 private:
  HKEY m_key = nullptr;
};

}  // namespace

ScopedAppDataBase::ScopedAppDataBase(const std::string& folder) {
  const ShellFoldersKey key;
  m_saved = key.Read();
  key.Write(folder);
}

ScopedAppDataBase::~ScopedAppDataBase() { ShellFoldersKey().Write(m_saved); }

}  // namespace kelmshore::test
