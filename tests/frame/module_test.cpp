// The library loaded and unloaded at run time, as the product's programs do.
#include "support/loaded_library.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kelmshore::test::LoadedLibrary;
using kelmshore::test::ScopedEnv;

TEST(ModuleTest, FreeFunctionsAreFoundByPlainName) {
  LoadedLibrary library(KELMSHORE_LIBRARY_FILE);
  ASSERT_TRUE(library.IsLoaded()) << library.Error();
  for (const char* name :
       {"GetAppDataPath", "GetPrgmDataPath", "GetUsersDocPath", "GetInstalledLindqvartGen", "GetVersionFromString"}) {
    EXPECT_NE(library.Symbol(name), nullptr) << name;
  }
  using FolderFunction = int (*)(char*);
  auto getAppData = reinterpret_cast<FolderFunction>(library.Symbol("GetAppDataPath"));
  ASSERT_NE(getAppData, nullptr);
  char path[260];
  EXPECT_GT(getAppData(path), 0);
  EXPECT_TRUE(library.Close());
}

// The folder functions' base is the temporary home on POSIX; on Windows the
// shell's folders, which nothing here may create either: the temporary
// folder is watched on both.
TEST(ModuleTest, LoadAndUnloadTouchNothing) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "kelmshore-module-test";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  const ScopedEnv homeVariable("HOME", home.string());
  const ScopedEnv dataHome("XDG_DATA_HOME", (home / "data").string());
  LoadedLibrary library(KELMSHORE_LIBRARY_FILE);
  ASSERT_TRUE(library.IsLoaded()) << library.Error();
  EXPECT_TRUE(library.Close());
  EXPECT_TRUE(std::filesystem::is_empty(home));
  std::filesystem::remove_all(home);
}

}  // namespace
