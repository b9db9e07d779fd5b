/*
 * Checks the three folder functions, which write a path into the caller's buffer and return its
 * length, or a negative number on failure. The POSIX tests steer the base folder through
 * environment variables and compare the result with that base plus kProduct. The last test runs
 * only on Windows, where the bases are the shell's folders instead. Two tests also check that
 * asking for a path creates no folder.
 */
#include <kelmshore/frame/folders.h>
#include <kelmshore/platform/types.h>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using kelmshore::test::ScopedEnv;

// 29 characters, ending in a separator; the separator that joins it to a base makes up the 30 in
// the length tests.
const std::string kProduct = "Quarnel/Veltrane Meridan v12/";

struct FolderResult {
  int length;
  std::string path;
};

FolderResult Call(int (*function)(char*)) {
  char buffer[MAX_PATH];
  // A non-zero fill, so that a missing terminator is not hidden by zeros already in the buffer.
  // The path is read only on success, because a failed call may have written nothing.
  std::memset(buffer, 0x7F, sizeof buffer);
  const int length = function(buffer);
  return {length, length >= 0 ? std::string(buffer) : std::string()};
}

using kelmshore::test::PasswordHome;

struct AppDataCase {
  const char* what;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string expected;
};

TEST(FoldersTest, AppDataFollowsXdgDataHome) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  const AppDataCase cases[] = {
      {"plain base", "/data/home", "/home/u", "/data/home/" + kProduct},
      {"base ending in a separator", "/data/home/", "/home/u", "/data/home/" + kProduct},
      {"the root", "/", "/home/u", "/" + kProduct},
      {"relative XDG value ignored", "rel/share", "/home/u", "/home/u/.local/share/" + kProduct},
      {"empty XDG value ignored", "", "/home/u", "/home/u/.local/share/" + kProduct},
      {"XDG unset", std::nullopt, "/home/u", "/home/u/.local/share/" + kProduct},
      {"HOME unset: the password database", std::nullopt, std::nullopt,
       PasswordHome() + (PasswordHome() == "/" ? "" : "/") + ".local/share/" + kProduct},
  };
  for (const AppDataCase& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnv home("HOME", c.home);
    const FolderResult r = Call(GetAppDataPath);
    EXPECT_EQ(r.path, c.expected) << c.what;
    EXPECT_EQ(r.length, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST(FoldersTest, LengthIsBasePlusThirty) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  ScopedEnv xdg("XDG_DATA_HOME", std::string("/srv/appdata"));
  const FolderResult r = Call(GetAppDataPath);
  // The base is 12 characters; one joining separator and the 29 of kProduct make 30, so the length
  // leaves out the terminator.
  EXPECT_EQ(r.length, 12 + 30);
  EXPECT_EQ(r.path.back(), '/');
  EXPECT_EQ(Call(GetUsersDocPath).path, "/home/Shared/" + kProduct);
}

TEST(FoldersTest, ProgramDataTakesFirstAbsoluteXdgDataDir) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  {
    // Split at the colons this gives "relative", an empty entry, /usr/share and /opt/share; the
    // first two are not absolute, so the third is taken.
    ScopedEnv dirs("XDG_DATA_DIRS", std::string("relative::/usr/share:/opt/share"));
    EXPECT_EQ(Call(GetPrgmDataPath).path, "/usr/share/" + kProduct);
  }
  {
    ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(Call(GetPrgmDataPath).path, "/usr/local/share/" + kProduct);
  }
}

TEST(FoldersTest, TooLongBaseFailsWithoutWritingTheBuffer) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  // 229 bytes of base + 30 = 259, the longest path that fits.
  const std::string fits = "/" + std::string(228, 'a');
  {
    ScopedEnv xdg("XDG_DATA_HOME", fits);
    EXPECT_EQ(Call(GetAppDataPath).length, 259);
  }
  // One byte more makes 230 + 30 = 260 characters, with no room left for the terminator.
  ScopedEnv xdg("XDG_DATA_HOME", fits + "b");
  // The 64 spare bytes show a write past MAX_PATH as well. The function is called directly because
  // Call keeps its buffer to itself.
  unsigned char guarded[MAX_PATH + 64];
  std::memset(guarded, 0xAB, sizeof guarded);
  const int result = GetAppDataPath(reinterpret_cast<char*>(guarded));
  EXPECT_LT(result, 0);
  for (std::size_t i = 0; i < sizeof guarded; ++i) ASSERT_EQ(guarded[i], 0xAB) << "byte " << i;
}

TEST(FoldersTest, NothingIsCreated) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  kelmshore::test::TempDir dir;
  const std::string base = dir.File("not-there");
  ScopedEnv xdg("XDG_DATA_HOME", base);
  EXPECT_EQ(Call(GetAppDataPath).path, base + "/" + kProduct);
  // Nothing can exist below base unless base does, so this one check covers the whole path.
  EXPECT_FALSE(kelmshore::test::PathExists(base));
}

TEST(FoldersTest, ThreadsCallAtOnce) {
  KELMSHORE_POSIX_ONLY("the bases are the shell's folders (see ShellFoldersOnWindows)");
  // Set before the threads start, since changing the environment while another thread reads it is
  // a race.
  ScopedEnv xdg("XDG_DATA_HOME", std::string("/data/threads"));
  FolderResult results[2];
  std::thread a([&] {
    // Each thread writes only its own slot and both are read after the joins, so no lock is
    // needed; the last of the 1000 results is the one compared.
    for (int i = 0; i < 1000; ++i) results[0] = Call(GetAppDataPath);
  });
  std::thread b([&] {
    for (int i = 0; i < 1000; ++i) results[1] = Call(GetAppDataPath);
  });
  a.join();
  b.join();
  EXPECT_EQ(results[0].path, "/data/threads/" + kProduct);
  EXPECT_EQ(results[0].path, results[1].path);
  EXPECT_EQ(results[0].length, results[1].length);
}

// SHGetFolderPath's folders, as Wine keeps them for the user running it.
TEST(FoldersTest, ShellFoldersOnWindows) {
  if (!kelmshore::test::kOnWindows) GTEST_SKIP() << "Windows only: the shell's folders";
  const std::string user = kelmshore::test::EnvironmentValue("USERNAME");
  const std::string product = "Quarnel\\Veltrane Meridan v12\\";
  const struct {
    const char* function;
    int (*call)(char*);
    std::string expected;
  } cases[] = {
      {"GetAppDataPath", GetAppDataPath, "C:\\users\\" + user + "\\AppData\\Roaming\\" + product},
      {"GetPrgmDataPath", GetPrgmDataPath, "C:\\ProgramData\\" + product},
      {"GetUsersDocPath", GetUsersDocPath, "C:\\users\\Public\\Documents\\" + product},
  };
  for (const auto& c : cases) {
    const FolderResult r = Call(c.call);
    EXPECT_EQ(r.path, c.expected) << c.function;
    EXPECT_EQ(r.length, static_cast<int>(c.expected.size())) << c.function;
    EXPECT_FALSE(kelmshore::test::PathExists(c.expected)) << c.function << ": nothing is created";
  }
}

}  // namespace
