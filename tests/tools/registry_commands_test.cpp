// kelmshore reg: reads of the registry store, through the tool.
#include "support/special_files.h"
#include "tools/tool_runner.h"

namespace kelmshore::test {
namespace {

// The tests share the store written in SetUp and name their own additions with higher numbers, as
// files are read in the order of their names.
class RegistryCommandsTest : public ToolTest {
 protected:
  void SetUp() override {
    // The typed values are given as bytes, lowest first. "Big" is 02,00,00,00,01,00,00,00, or
    // 0x100000002. "Paths" and "Expand" are UTF-16: 61,00 is "a", 00,00 ends a string, and one
    // more 00,00 ends the list. "Paths" also runs over a line end, behind a backslash. "Folder"
    // exists under both Sample keys with different data, so a query shows which view it read.
    // "Long" has 300 characters to pass the limit of 256.
    AddRegistryFile("50-sample.reg",
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample]\r\n"
                    "@=\"unnamed text\"\r\n"
                    "\"Folder\"=\"C:\\\\Program Files\\\\Sample\"\r\n"
                    "\"Empty\"=\"\"\r\n"
                    "\"Count\"=dword:00000a01\r\n"
                    "\"Long\"=\"" +
                        std::string(300, 'x') +
                        "\"\r\n"
                        "\"Big\"=hex(b):02,00,00,00,01,00,00,00\r\n"
                        "\"Paths\"=hex(7):61,00,00,00,62,00,\\\r\n  63,00,00,00,00,00\r\n"
                        "\"Blob\"=hex:de,ad,00,01\r\n"
                        "\"Expand\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\r\n"
                        "\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample\\beta]\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample\\Alpha]\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Quarnel\\Sample]\r\n"
                        "\"Folder\"=\"C:\\\\Program Files (x86)\\\\Sample\"\r\n"
                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Escape]\r\n"
                        "\"Title\"=\"\x1b]0;owned\x07\"\r\n");
  }
};

constexpr char kSample[] = "Software\\Quarnel\\Sample";
// The same key as the tool names it in messages: with the root that kSample leaves out, the
// caller's spelling of the rest, and the view, which is 64-bit unless --view says otherwise.
const std::string kShown = "HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Sample (64-bit view)";

TEST_F(RegistryCommandsTest, QueryPrintsTheTypeAndTheData) {
  // Names of values and roots ignore case, and a key without a root is taken under
  // HKEY_LOCAL_MACHINE. The 32-bit view reads the section under Wow6432Node, hence the (x86) path.
  // Leaving the value out and passing an empty name both ask for the unnamed value, written as @
  // in the file. "Count" is hex a01, or 10*256+1=2561.
  Check({
      {{"reg", "query", kSample, "Folder"}, 0, Is("REG_SZ  C:\\Program Files\\Sample\n"), Nothing()},
      {{"reg", "query", kSample, "FOLDER", "--view", "64"}, 0, Is("REG_SZ  C:\\Program Files\\Sample\n"), Nothing()},
      {{"reg", "query", "HKLM\\Software\\Quarnel\\Sample", "Folder"}, 0, Has("Sample\n"), Nothing()},
      {{"reg", "query", "hkey_local_machine\\Software\\Quarnel\\Sample", "Folder"}, 0, Has("Sample\n"), Nothing()},
      {{"reg", "query", kSample, "Folder", "--view=32"}, 0, Is("REG_SZ  C:\\Program Files (x86)\\Sample\n"), Nothing()},
      {{"reg", "query", kSample}, 0, Is("REG_SZ  unnamed text\n"), Nothing()},
      {{"reg", "query", kSample, ""}, 0, Is("REG_SZ  unnamed text\n"), Nothing()},
      // Numbers in decimal and as Windows' reg shows them; programs get the raw bytes.
      {{"reg", "query", kSample, "Count"}, 0, Is("REG_DWORD  2561 (0xa01)\n"), Nothing()},
      {{"reg", "query", kSample, "Big"}, 0, Is("REG_QWORD  4294967298 (0x100000002)\n"), Nothing()},
      {{"reg", "query", kSample, "Paths"}, 0, Is("REG_MULTI_SZ\n  a\n  bc\n"), Nothing()},
      {{"reg", "query", kSample, "Blob"}, 0, Is("REG_BINARY  de ad 00 01\n"), Nothing()},
      {{"reg", "query", kSample, "Expand"}, 0, Is("REG_EXPAND_SZ  %PATH%\n"), Nothing()},
      {{"reg", "query", "Software\\Quarnel\\Escape", "Title"}, 0, Is("REG_SZ  \\x1b]0;owned\\x07\n"), Nothing()},
      // What VX_Registry gives the programs is nothing for these: said on stderr.
      {{"reg", "query", kSample, "Empty"}, 0, Is("REG_SZ  \n"), Has("note: programs reading the value \"Empty\"")},
      {{"reg", "query", kSample, "Long"}, 0, Has("REG_SZ  xxxx"), Has("longer than 256 bytes")},
  });
  // In JSON a list of strings becomes an array, a number stays a number without its hex form, and
  // binary data is the same hex text as on the terminal.
  Check({
      {{"reg", "query", kSample, "Paths", "--json"},
       0,
       Has("\"type\":\"REG_MULTI_SZ\",\"data\":[\"a\",\"bc\"]}"),
       Nothing()},
      {{"reg", "query", kSample, "Big", "--json"}, 0, Has("\"type\":\"REG_QWORD\",\"data\":4294967298}"), Nothing()},
      {{"reg", "query", kSample, "Blob", "--json"},
       0,
       Has("\"type\":\"REG_BINARY\",\"data\":\"de ad 00 01\"}"),
       Nothing()},
  });
}

TEST_F(RegistryCommandsTest, QueryOfWhatIsMissingExitsOneNamingTheKey) {
  // Exit code 1 means that the request was valid but found nothing. "Count" exists, but not under
  // the 32-bit key, so the last row would print a number if the view were ignored.
  Check({
      {{"reg", "query", kSample, "Missing"},
       1,
       Nothing(),
       Is("kelmshore reg query: " + kShown + " has no value \"Missing\", or does not exist\n")},
      {{"reg", "query", "Software\\Nowhere"},
       1,
       Nothing(),
       Has("HKEY_LOCAL_MACHINE\\Software\\Nowhere (64-bit view) has no unnamed value")},
      {{"reg", "query", kSample, "Count", "--view", "32"}, 1, Nothing(), Has("Sample (32-bit view)")},
  });
}

TEST_F(RegistryCommandsTest, EnumListsSubkeysSortedIgnoringCase) {
  // Quarnel and Wow6432Node have no section of their own: a key is listed as soon as a section
  // lies below it. In the 32-bit view "Software" stands for Wow6432Node, so Quarnel is all it
  // holds. A key without subkeys and a missing key give the same answer and exit code 1.
  Check({
      {{"reg", "enum", kSample}, 0, Is("Alpha\nbeta\n"), Nothing()},
      {{"reg", "enum", "HKLM\\Software"}, 0, Is("Quarnel\nWow6432Node\n"), Nothing()},
      {{"reg", "enum", "Software", "--view", "32"}, 0, Is("Quarnel\n"), Nothing()},
      {{"reg", "enum", "Software\\Quarnel\\Sample\\Alpha"},
       1,
       Nothing(),
       Is("kelmshore reg enum: HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Sample\\Alpha (64-bit view) "
          "has no subkeys, or does not exist\n")},
      {{"reg", "enum", "Software\\Nowhere"}, 1, Nothing(), Has("has no subkeys, or does not exist")},
  });
}

// The store as the library reads it: the folder and why, every file in
// order, and every line passed over with its reason.
TEST_F(RegistryCommandsTest, CheckShowsTheStoreAndEveryLineItPassesOver) {
  // The state before the faulty files are added: nothing is passed over, so the exit code is 0.
  // The 5 keys are the five sections of SetUp.
  Check({{{"reg", "check"},
          0,
          Is("store folder \"" + m_registryDir + "\" (from KELMSHORE_REGISTRY_DIR)\n" + m_registryDir +
             "/50-sample.reg: read, 5 keys\n"),
          Nothing()}});
  AddRegistryFile("60-broken.reg",
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Broken\r\n"  // line 3
                  "\"Lost\"=\"under no key\"\r\n"                       // line 4
                  "[HKEY_CURRENT_USER\\Software\\X]\r\n"                // line 5
                  "[HKLM\\SOFTWARE\\Quarnel\\Fine]\r\n"
                  "\"Count\"=dword:xyz\r\n"  // line 7
                  "\"Unclosed=x\r\n"         // line 8
                  "\"NoEquals\" \"x\"\r\n"   // line 9
                  "stray text\r\n");         // line 10
  WriteFileBytes(m_registryDir + "/70-not-an-export.reg", "just text\n");
  // Opening a FIFO to read normally waits for a writer, and there is none here, so the check has
  // to recognise it and pass on.
  ASSERT_TRUE(MakeFifo(m_registryDir + "/80-pipe.reg"));
  const std::string broken = m_registryDir + "/60-broken.reg";
  // One line passed over is enough for exit code 1, though the report is complete and goes to
  // stdout. The good file still counts its 5 keys: a faulty neighbour does not affect it.
  Check({{{"reg", "check"},
          1,
          Is("store folder \"" + m_registryDir + "\" (from KELMSHORE_REGISTRY_DIR)\n" + m_registryDir +
             "/50-sample.reg: read, 5 keys\n" + broken + ": read, 1 key\n" + broken +
             ":3: skipped: the section does not end in ]\n" + broken +
             ":4: skipped: the value belongs to no key (its section was skipped or deletes the key)\n" + broken +
             ":5: skipped: the section is not under HKEY_LOCAL_MACHINE\n" + broken +
             ":7: skipped: the value's data is not valid\n" + broken + ":8: skipped: the value's name is not closed\n" +
             broken + ":9: skipped: no = follows the value's name\n" + broken +
             ":10: skipped: the line is no section, value or comment\n" + m_registryDir +
             "/70-not-an-export.reg: read, 0 keys\n" + m_registryDir +
             "/70-not-an-export.reg:1: skipped: the file does not start with REGEDIT4 or Windows Registry Editor "
             "Version 5.00\n" +
             m_registryDir + "/80-pipe.reg: cannot be read (not a regular file, or not readable): passed over\n"),
          Nothing()}});
  // m_env is the environment of the runs that follow. A folder that does not exist is reported as
  // an empty registry with exit code 1, not as a failed command.
  m_env["KELMSHORE_REGISTRY_DIR"] = m_dir.File("nowhere");
  Check({{{"reg", "check"}, 1, Has("the folder cannot be read: the registry holds nothing\n"), Nothing()}});
  m_env.erase("KELMSHORE_REGISTRY_DIR");
  // With the variable gone the tool falls back to a folder of the machine, which the test does not
  // control. So the exit code is chosen by whether that folder exists, and just the first line of
  // the output is compared.
  Check({{{"reg", "check"},
          0 + (PathExists("/etc/kelmshore/registry.d") ? 0 : 1),
          Has("store folder \"/etc/kelmshore/registry.d\" (the default; KELMSHORE_REGISTRY_DIR is not set)\n"),
          Nothing()}});
}

TEST_F(RegistryCommandsTest, KeysOutsideTheLocalMachineRootAndUnknownViewsAreRefused) {
  // Exit code 2 marks a request that cannot be served at all, unlike the 1 for a key that is not
  // there. The message repeats the root as it was typed, so the short form HKCU is not expanded.
  Check({
      {{"reg", "query", "HKEY_CURRENT_USER\\Software", "X"},
       2,
       Nothing(),
       Has("only keys under HKEY_LOCAL_MACHINE can be read, not HKEY_CURRENT_USER")},
      {{"reg", "enum", "HKCU\\Software"}, 2, Nothing(), Has("not HKCU")},
      {{"reg", "query", kSample, "Folder", "--view", "16"}, 2, Nothing(), Has("--view takes 32 or 64, not \"16\"")},
  });
}

}  // namespace
}  // namespace kelmshore::test
