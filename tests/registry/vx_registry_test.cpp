/*
 * Checks the answers of VX_Registry on both platforms: subkey names by index, value data as text,
 * and whether a file can be opened for reading. Its calls do not tell failures apart: a missing
 * key, an index out of range and oversized data all give empty text, and a file that does not open
 * gives 0. The registry cases write their keys through a TestStore before they read; the file
 * cases need a temporary folder and no store.
 */
#include <kelmshore/platform/file.h>
#include <kelmshore/registry/vx_registry.h>

#include "registry/test_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using kelmshore::test::PathExists;
using kelmshore::test::ReadFileBytes;
using kelmshore::test::RunUnprivileged;
using kelmshore::test::TempDir;
using kelmshore::test::TestStore;
using kelmshore::test::WriteFileBytes;

constexpr int k64 = 1;

TEST(VxRegistryTest, EnumRegGivesEachSubkeyThenEmptyText) {
  TestStore store;
  // Written to both views because the loop below also reads view 0, which on 32-bit Windows looks
  // below Wow6432Node.
  store.AddInBothViews("keys.reg",
                       "[HKLM\\Software\\Parent\\MixedCase]\r\n[HKLM\\Software\\Parent\\other]\r\n"
                       "[HKLM\\Software\\Leaf]\r\n");
  VX_Registry registry;
  for (const int view : {0, k64}) {
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Parent", 0, view)), "MixedCase");  // case as stored
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Parent", 1, view)), "other");
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Parent", 2, view)), "");  // index == count
    // A negative index is out of range like one past the end; it does not fall back to the first
    // subkey.
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Parent", -1, view)), "");
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Leaf", 0, view)), "");  // no subkeys
    EXPECT_EQ(std::string(registry.EnumReg("Software\\Missing", 0, view)), "");
    // Not a key path for the store; Wine's registry skips the empty name.
    const kelmshore::test::PlatformText doubled{"", "MixedCase"};
    EXPECT_EQ(std::string(registry.EnumReg("Software\\\\Parent", 0, view)), doubled.Native());
  }
  // One trailing backslash is accepted, unlike the doubled one inside the path above.
  EXPECT_EQ(std::string(registry.EnumReg("Software\\Parent\\", 0, k64)), "MixedCase");
  // The root itself: the machine's keys on Windows, among them Software.
  std::set<std::string> root;
  // The bound keeps the loop finite should EnumReg never give empty text.
  for (int i = 0; i < 100; ++i) {
    const std::string name(registry.EnumReg("", i, k64));
    if (name.empty()) break;
    root.insert(name);
  }
  EXPECT_EQ(root.count("Software"), 1u);
}

// The 1024 characters include the terminating zero: a name of 1023 fits, and one of 1024 gives
// empty text, not a shortened name. Each name has a parent of its own, so index 0 finds it.
TEST(VxRegistryTest, EnumRegNameMustFitIn1024Characters) {
  TestStore store;
  // The longest name the buffer takes; Windows' registry holds none past 255 characters.
  const kelmshore::test::PerPlatform<std::size_t> longest{1023, 255};
  const std::string fits(longest.Native(), 'f');
  const std::string tooLong(1024, 'l');
  store.Add("long.reg", "[HKLM\\A\\" + fits + "]\r\n[HKLM\\B\\" + tooLong + "]\r\n");
  VX_Registry registry;
  EXPECT_EQ(std::string(registry.EnumReg("A", 0, k64)), fits);
  // Placed after the first check, so that Windows still tests its own longest name.
  if (kelmshore::test::kOnWindows) GTEST_SKIP() << "no name there is too long for the buffer: the registry refuses it";
  EXPECT_EQ(std::string(registry.EnumReg("B", 0, k64)), "");
}

// The limit counts the terminating zero: 255 characters and a zero are 256 bytes and fit, while
// the added "u" makes 257. Data over the limit gives empty text, never a part of it.
TEST(VxRegistryTest, GetRegPathReadsUpTo256BytesOfData) {
  TestStore store;
  const std::string text255(255, 't');
  std::string binary256 = "hex:";
  // 256 bytes of 61, the letter a, with no zero among them; bin257 adds one more.
  for (int i = 0; i < 256; ++i) binary256 += i == 0 ? "61" : ",61";
  store.AddInBothViews("values.reg",
                       "[HKLM\\Software\\V]\r\n"
                       "\"s255\"=\"" +
                           text255 +
                           "\"\r\n"
                           "\"s256\"=\"" +
                           text255 +
                           "u\"\r\n"
                           "\"empty\"=\"\"\r\n"
                           "\"zeroFirst\"=dword:00000100\r\n"
                           "\"dword\"=dword:00333231\r\n"
                           "\"bin256\"=" +
                           binary256 +
                           "\r\n"
                           "\"bin257\"=" +
                           binary256 +
                           ",61\r\n"
                           "\"cut\"=hex:41,42,00,43\r\n"
                           "@=\"unnamed\"\r\n");
  VX_Registry registry;
  // DWORDs are stored low byte first: 00333231 is the bytes 31 32 33 00 and reads "123", while
  // 00000100 starts with a zero byte and reads as empty. In "cut" the bytes 41 42 00 43 end at the
  // zero, which leaves "AB".
  const struct {
    const char* value;
    std::string expected;
  } cases[] = {
      {"s255", text255},  // with its zero it takes all 256 bytes
      {"s256", ""},      {"empty", ""},    {"missing", ""},
      {"zeroFirst", ""}, {"dword", "123"}, {"bin256", std::string(256, 'a')},  // no zero: never beyond the buffer
      {"bin257", ""},    {"cut", "AB"},    {"", "unnamed"},
  };
  for (const auto& c : cases) {
    for (const int view : {0, k64}) {
      EXPECT_EQ(std::string(registry.GetRegPath("Software\\V", c.value, view)), c.expected) << c.value;
    }
  }
  EXPECT_EQ(std::string(registry.GetRegPath("Software\\Missing", "s255", k64)), "");
}

TEST(VxRegistryTest, DataLimitCountsBytesOfTheActiveCodePage) {
  KELMSHORE_REQUIRE_LOCALE(locale, "en_US.CP1252");
  TestStore store;
  std::string accented;
  for (int i = 0; i < 255; ++i) accented += "\xC3\xA9";  // 510 bytes in UTF-8, 255 in CP1252
  store.Add("values.reg", "[HKLM\\V]\r\n\"v\"=\"" + accented + "\"\r\n");
  VX_Registry registry;
  // In CP1252 the value and its zero take 256 bytes, just within the limit. Counted as UTF-8 (511)
  // or UTF-16 (512) it would be too long and read as empty.
  EXPECT_EQ(std::string(registry.GetRegPath("V", "v", k64)), std::string(255, '\xE9'));
}

TEST(VxRegistryTest, CheckFileExistsOnlyForFilesThatOpenForReading) {
  TempDir dir;
  const std::string file = dir.File("program");
  WriteFileBytes(file, "content");
  // Content and write time are compared after the checks, to show that looking at the file does
  // not alter it.
  const auto before = std::filesystem::last_write_time(file);
  VX_Registry registry;

  EXPECT_EQ(registry.CheckFileExists(""), 0);
  EXPECT_EQ(registry.CheckFileExists(dir.path().c_str()), 0);
  EXPECT_EQ(registry.CheckFileExists(dir.File("missing").c_str()), 0);
  // The check must not create the file it asks about.
  EXPECT_FALSE(PathExists(dir.File("missing")));
  EXPECT_EQ(registry.CheckFileExists(file.c_str()), 1);

  EXPECT_EQ(ReadFileBytes(file), "content");
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
  if (kelmshore::test::kOnWindows) return;  // below: mode bits, which Windows has not

  namespace fs = std::filesystem;
  const std::string unreadable = dir.File("unreadable");
  WriteFileBytes(unreadable, "x");
  // Leaves the owner's write bit alone, so nobody without privileges can read the file.
  fs::permissions(unreadable, fs::perms::owner_write);
  // Lets other users into the folder. Without this the unreadable file would give 0 merely because
  // the folder is closed, and the readable one would fail too.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(RunUnprivileged([&] { return registry.CheckFileExists(unreadable.c_str()); }), 0);
  // The same user can open the ordinary file, so the 0 above comes from that file's mode.
  EXPECT_EQ(RunUnprivileged([&] { return registry.CheckFileExists(file.c_str()); }), 1);
}

// The answer is about opening now, not about existence: the file is there throughout, yet gives 0
// while it is held exclusively.
TEST(VxRegistryTest, CheckFileExistsFailsWhileAnotherOpenerHoldsTheFileExclusively) {
  TempDir dir;
  const std::string file = dir.File("held");
  WriteFileBytes(file, "content");
  VX_Registry registry;
  {
    // The block's end closes the file and with it gives up the exclusive hold, before the next
    // opener tries.
    CFile exclusive;
    ASSERT_TRUE(exclusive.Open(file.c_str(), CFile::modeRead | CFile::shareExclusive));
    EXPECT_EQ(registry.CheckFileExists(file.c_str()), 0);
  }
  {
    CFile shared;
    ASSERT_TRUE(shared.Open(file.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_EQ(registry.CheckFileExists(file.c_str()), 1);
  }
  // With both openers gone the file opens again, so no hold has stayed behind.
  EXPECT_EQ(registry.CheckFileExists(file.c_str()), 1);
}

}  // namespace
