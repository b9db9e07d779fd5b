// The library loaded and unloaded at run time, as the product's programs do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

TEST(ModuleTest, FreeFunctionsAreFoundByPlainName) {
  void* library = ::dlopen(KELMSHORE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const char* name : {"GetAppDataPath", "GetPrgmDataPath", "GetUsersDocPath", "GetInstalledLindqvartGen",
                           "GetVersionFromString"}) {
    EXPECT_NE(::dlsym(library, name), nullptr) << name;
  }
  using FolderFunction = int (*)(char*);
  auto getAppData = reinterpret_cast<FolderFunction>(::dlsym(library, "GetAppDataPath"));
  ASSERT_NE(getAppData, nullptr);
  char path[260];
  EXPECT_GT(getAppData(path), 0);
  EXPECT_EQ(::dlclose(library), 0);
}

TEST(ModuleTest, LoadAndUnloadTouchNothing) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "kelmshore-module-test";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  void* library = ::dlopen(KELMSHORE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  EXPECT_EQ(::dlclose(library), 0);
  EXPECT_TRUE(std::filesystem::is_empty(home));
  std::filesystem::remove_all(home);
}

}  // namespace
