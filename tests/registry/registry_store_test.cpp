/*
 * Writes registry export files into a temporary store folder and checks what the library reads
 * back from them. TestStore points KELMSHORE_REGISTRY_DIR at its folder when it is built, so each
 * case creates it before its first read. Most reads go through VX_Registry, which answers with
 * empty text when a key or value is absent; ReadInView goes below it to get the raw bytes. Two
 * cases do without a TestStore and set the variable themselves, to test a missing folder and the
 * choice of folder.
 */
#include <kelmshore/registry/vx_registry.h>

#include "platform/registry_access.h"
#include "platform/registry_files.h"
#include "registry/test_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kelmshore::detail::RegistryView;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::RunUnprivileged;
using kelmshore::test::ScopedEnv;
using kelmshore::test::ReadInView;
using kelmshore::test::TestStore;

constexpr char kLindqvart[] = "Software\\Quarnel\\Lindqvart";
constexpr char kInstallation[] = "Software\\Quarnel\\Lindqvart\\{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";
// The last argument of EnumReg and GetRegPath: 1 reads the 64-bit view, 0 the process's default
// view.
constexpr int k64 = 1;

// A version 5 export as regedit writes it: UTF-16LE after a byte-order mark,
// CR LF line ends, hex data wrapped onto continuation lines, key names in
// capitals, and a section of the current user's root.
std::string FixturePath() { return std::string(KELMSHORE_FIXTURES_DIR) + "/registry/windows_export_v5.reg"; }

// Collects names from index 0 up until EnumReg gives empty text. A missing key answers in the same
// way, so it yields an empty list just as a key without subkeys does.
std::vector<std::string> Subkeys(VX_Registry& registry, const char* key) {
  std::vector<std::string> names;
  for (int i = 0;; ++i) {
    const CString name = registry.EnumReg(key, i, k64);
    if (name.IsEmpty()) return names;
    names.emplace_back(name.GetString());
  }
}

// The store reads UTF-16LE bytes here, whereas the cases that call Add give it UTF-8; both
// encodings must parse.
TEST(RegistryStoreTest, ReadsAnExportAsWindowsWritesIt) {
  TestStore store;
  store.AddBytes("lindqvart.reg", ReadFileBytes(FixturePath()));
  VX_Registry registry;
  const struct {
    const char* value;
    std::string expected;
  } values[] = {
      {"ApplicationPath", "C:\\Program Files\\Quarnel\\Lindqvart\\Lindqvart.exe"},
      {"version", "10.9.2.1417"},  // names ignore case
      {"", "Lindqvart 10.9"},
      {"Publisher", "Quarnel \xC3\x85ngstr\xC3\xB6m \"Nord\""},
      {"InstallFlags", "A"},                                 // a DWORD's bytes up to the first zero
      {"InstallDir", "%ProgramFiles%\\Quarnel\\Lindqvart"},  // not expanded
      {"Components", "Core"},                                // the first of the strings
      {"Signature", "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefgh"},
  };
  for (const auto& v : values) {
    EXPECT_EQ(std::string(registry.GetRegPath(kInstallation, v.value, k64)), v.expected) << v.value;
  }

  // Here each part of the key path differs in case from kInstallation, the braced name included,
  // and still reaches the same key.
  EXPECT_EQ(std::string(registry.GetRegPath("SOFTWARE\\quarnel\\LINDQVART\\{3e8b5a60-2f1d-4c97-b6e4-91d0c7a2f358}",
                                            "Version", k64)),
            "10.9.2.1417");
  // Subkeys come sorted as Windows sorts them: ignoring case, letters as capitals.
  EXPECT_EQ(Subkeys(registry, "Software\\Quarnel\\Veltrane"),
            (std::vector<std::string>{"Alpha", "beta", "Gamma", "_Tools"}));
  // The current user's section is not part of the local-machine root.
  EXPECT_EQ(Subkeys(registry, kLindqvart), (std::vector<std::string>{"{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}"}));
  // The 32-bit view has a Version of its own, so the 64-bit "10.9.2.1417" must not show through.
  // ReadInView returns the stored size: four characters and the terminating zero make 5 bytes.
  EXPECT_EQ(ReadInView(kInstallation, "Version", RegistryView::Bits32), std::string("10.5\0", 5));
}

TEST(RegistryStoreTest, ReturnsStringsInTheActiveCodePage) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  TestStore store;
  store.AddBytes("lindqvart.reg", ReadFileBytes(FixturePath()));
  // The body is UTF-8: C3 A9 is a small e acute, E2 82 AC the euro sign, and E4 B8 80 a Chinese
  // character that CP1252 lacks.
  store.Add("more.reg", "[HKLM\\Caf\xC3\xA9]\r\n\"x\"=\"\xE2\x82\xAC \xE4\xB8\x80\"\r\n");
  VX_Registry registry;
  EXPECT_EQ(std::string(registry.GetRegPath(kInstallation, "Publisher", k64)), "Quarnel \xC5ngstr\xF6m \"Nord\"");
  // Arguments are taken in the active code page too: C9 is the capital E acute, which matches the
  // small one in the file, so ignoring case reaches beyond ASCII. The euro sign comes back as the
  // single byte 80.
  EXPECT_EQ(std::string(registry.GetRegPath("caf\xC9", "x", k64)), "\x80 ?");  // no CP1252 character: '?'
  // The empty path is the root itself, where this key sorts ahead of Software.
  EXPECT_EQ(std::string(registry.EnumReg("", 0, k64)), "Caf\xE9");
}

TEST(RegistryStoreTest, LaterFilesOverrideEarlierOnes) {
  TestStore store;
  store.Add("10-base.reg",
            "[HKLM\\Software\\A]\r\n\"kept\"=\"base\"\r\n\"changed\"=\"base\"\r\n\"dropped\"=\"base\"\r\n"
            "[HKLM\\Software\\A\\Gone]\r\n\"x\"=\"1\"\r\n[HKLM\\Software\\A\\Back]\r\n\"old\"=\"1\"\r\n");
  // "dropped"=- deletes one value, and a section with a minus deletes the key with all it holds.
  // Back is deleted and then created anew, so it keeps nothing of its old values and takes the
  // spelling of the new section.
  store.Add("20-update.reg",
            "[HKLM\\software\\a]\r\n\"CHANGED\"=\"update\"\r\n\"dropped\"=-\r\n[-HKLM\\Software\\A\\Gone]\r\n"
            "[-HKLM\\Software\\A\\Back]\r\n[HKLM\\Software\\A\\back]\r\n\"new\"=\"2\"\r\n");
  // Files apply in the order of their names as text, not as numbers, so "changed" goes from base
  // to update to last.
  store.Add("9-last.reg", "[HKLM\\Software\\A]\r\n\"changed\"=\"last\"\r\n");  // "9" sorts after "20"
  // Not part of the store: other names, hidden files, folders.
  store.Add("30-backup.reg.bak", "[HKLM\\Software\\A]\r\n\"changed\"=\"backup\"\r\n");
  store.Add(".40-hidden.reg", "[HKLM\\Software\\A]\r\n\"changed\"=\"hidden\"\r\n");
  std::filesystem::create_directory(store.File("50-folder.reg"));

  VX_Registry registry;
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\A", "kept", k64)), "base");
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\A", "changed", k64)), "last");
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\A", "dropped", k64)), "");
  // Gone has left the list, and the recreated key appears once, in its new spelling.
  EXPECT_EQ(Subkeys(registry, "Software\\A"), (std::vector<std::string>{"back"}));
  // The path's capital B finds the key now stored as "back"; "old" went with the deleted key.
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\A\\Back", "old", k64)), "");
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\A\\Back", "new", k64)), "2");
}

// Damages a real export in 40 ways and checks the files that sort before and after it. The same
// VX_Registry serves all rounds, so each read must pick up the file just rewritten.
TEST(RegistryStoreTest, BrokenFilesDisturbNoOtherFile) {
  TestStore store;
  store.Add("00-first.reg", "[HKLM\\Software\\First]\r\n\"v\"=\"1\"\r\n");
  store.Add("99-last.reg", "[HKLM\\Software\\Last]\r\n\"v\"=\"2\"\r\n");
  const std::string fixture = ReadFileBytes(FixturePath());
  // A fixed seed gives the same damage in each run, so a failing round can be repeated.
  std::mt19937 random(7);
  VX_Registry registry;
  // Reading damaged files must print nothing. A failed expectation inside the loop prints to
  // stdout as well, so its text then turns up in the comparison after the loop.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (int round = 0; round < 40; ++round) {
    // The cut can fall anywhere, even inside a two-byte UTF-16 unit or a wrapped hex value.
    std::string broken = fixture.substr(0, random() % fixture.size());
    if (round % 2 == 1) {
      for (int i = 0; i < 20; ++i) broken[random() % broken.size()] = static_cast<char>(random());
    }
    broken += "\r\n[HKLM\\Software\\First]\r\n\"v\"=\"broken\"";  // a later file may override, not a broken one
    // The last 12 characters are exactly "v"="broken" with its quotes. Rounds divisible by 3 keep
    // them; the others end after the section line, with no value to override the first file's.
    store.AddBytes("50-broken.reg", broken.substr(0, broken.size() - (round % 3 == 0 ? 0 : 12)));
    const std::string first(registry.GetRegPath("Software\\First", "v", k64));
    // Both answers are right: the damage decides whether the appended section can still be read as
    // one.
    EXPECT_TRUE(first == "1" || first == "broken") << round;
    // 99-last.reg is applied after the broken file, so its value must hold whatever the damage
    // was.
    EXPECT_EQ(std::string(registry.GetRegPath("Software\\Last", "v", k64)), "2") << round;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(RegistryStoreTest, SkipsFilesThatCannotBeRead) {
  TestStore store;
  store.Add("10-good.reg", "[HKLM\\Software\\Good]\r\n\"v\"=\"1\"\r\n");
  // This file sorts after the good one, so its value would win if it were read.
  store.Add("20-locked.reg", "[HKLM\\Software\\Good]\r\n\"v\"=\"locked\"\r\n");
  ::chmod(store.File("20-locked.reg").c_str(), 0);
  // Opening a pipe for reading normally blocks until a writer opens it, and here none ever does.
  ASSERT_EQ(::mkfifo(store.File("30-pipe.reg").c_str(), 0644), 0);  // must not stall the read
  ::chmod(store.Folder().c_str(), 0755);
  VX_Registry registry;
  // Root reads files whatever their mode bits say, so the read has to run without privileges. The
  // folder was opened to others above, or that user could not reach the good file either.
  EXPECT_EQ(RunUnprivileged([&] { return registry.GetRegPath("Software\\Good", "v", k64) == "1" ? 1 : 0; }), 1);
}

// Every read goes through the whole store: a file past the size limit
// (here a sparse one) is skipped as an unreadable one is, not read each time.
TEST(RegistryStoreTest, SkipsFilesPastTheSizeLimit) {
  TestStore store;
  store.Add("10-good.reg", "[HKLM\\Software\\Good]\r\n\"v\"=\"1\"\r\n");
  store.Add("20-large.reg", "[HKLM\\Software\\Good]\r\n\"v\"=\"large\"\r\n");
  // Grows the file to one byte past the limit. It still begins with a valid export that sorts
  // last, so reading even its start would give "large".
  std::filesystem::resize_file(store.File("20-large.reg"), kelmshore::detail::kMaxStoreFileBytes + 1);
  VX_Registry registry;
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\Good", "v", k64)), "1");
}

TEST(RegistryStoreTest, AMissingStoreHoldsNoKeys) {
  // A folder that does not exist counts as an empty store, not as an error, in the 64-bit view and
  // in the default one.
  const ScopedEnv folder("KELMSHORE_REGISTRY_DIR", std::string("/nonexistent/kelmshore-registry"));
  VX_Registry registry;
  EXPECT_EQ(std::string(registry.EnumReg("", 0, k64)), "");
  EXPECT_EQ(std::string(registry.EnumReg("Software", 0, 0)), "");
}

TEST(RegistryStoreTest, FolderComesFromTheEnvironmentOrTheDefault) {
  {
    const ScopedEnv folder("KELMSHORE_REGISTRY_DIR", std::nullopt);
    EXPECT_EQ(kelmshore::detail::RegistryStoreFolder(), "/etc/kelmshore/registry.d");
  }
  {
    // A variable set to empty text counts as not set. The blocks end each ScopedEnv before the
    // next one starts.
    const ScopedEnv folder("KELMSHORE_REGISTRY_DIR", std::string());
    EXPECT_EQ(kelmshore::detail::RegistryStoreFolder(), "/etc/kelmshore/registry.d");
  }
  // The folder is returned as given; it need not exist for this.
  const ScopedEnv folder("KELMSHORE_REGISTRY_DIR", std::string("/srv/registry"));
  EXPECT_EQ(kelmshore::detail::RegistryStoreFolder(), "/srv/registry");
}
}  // namespace
