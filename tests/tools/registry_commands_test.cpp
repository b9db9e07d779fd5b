// kelmshore reg: reads of the registry store, through the tool.
#include "tools/tool_runner.h"

namespace kelmshore::test {
namespace {

class RegistryCommandsTest : public ToolTest {
 protected:
  void SetUp() override {
    AddRegistryFile("50-sample.reg",
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample]\r\n"
                    "@=\"unnamed text\"\r\n"
                    "\"Folder\"=\"C:\\\\Program Files\\\\Sample\"\r\n"
                    "\"Empty\"=\"\"\r\n"
                    "\"Count\"=dword:00000a01\r\n"
                    "\"Long\"=\"" + std::string(300, 'x') + "\"\r\n"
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
const std::string kShown = "HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Sample (64-bit view)";

TEST_F(RegistryCommandsTest, QueryPrintsTheDataAsTheLibraryReadsIt) {
  Check({
      {{"reg", "query", kSample, "Folder"}, 0, Is("C:\\Program Files\\Sample\n"), Nothing()},
      {{"reg", "query", kSample, "FOLDER", "--view", "64"}, 0, Is("C:\\Program Files\\Sample\n"), Nothing()},
      {{"reg", "query", "HKLM\\Software\\Quarnel\\Sample", "Folder"}, 0, Is("C:\\Program Files\\Sample\n"), Nothing()},
      {{"reg", "query", "hkey_local_machine\\Software\\Quarnel\\Sample", "Folder"}, 0, Has("Sample\n"), Nothing()},
      {{"reg", "query", kSample, "Folder", "--view=32"}, 0, Is("C:\\Program Files (x86)\\Sample\n"), Nothing()},
      {{"reg", "query", kSample}, 0, Is("unnamed text\n"), Nothing()},
      {{"reg", "query", kSample, ""}, 0, Is("unnamed text\n"), Nothing()},
      // Raw bytes up to the first zero, shown so that they can be read.
      {{"reg", "query", kSample, "Count"}, 0, Is("\\x01\\x0a\n"), Nothing()},
      {{"reg", "query", "Software\\Quarnel\\Escape", "Title"}, 0, Is("\\x1b]0;owned\\x07\n"), Nothing()},
  });
}

TEST_F(RegistryCommandsTest, QueryWithoutDataExitsOneNamingTheKey) {
  Check({
      {{"reg", "query", kSample, "Missing"}, 1, Nothing(),
       Is("kelmshore reg query: no data in the value \"Missing\" of " + kShown +
          ": the key or value is missing, empty or longer than 256 bytes\n")},
      {{"reg", "query", kSample, "Empty"}, 1, Nothing(), Has("the value \"Empty\"")},
      {{"reg", "query", kSample, "Long"}, 1, Nothing(), Has("the value \"Long\"")},
      {{"reg", "query", "Software\\Nowhere"},
       1,
       Nothing(),
       Has("the unnamed value of HKEY_LOCAL_MACHINE\\Software\\Nowhere")},
      {{"reg", "query", kSample, "Count", "--view", "32"}, 1, Nothing(), Has("Sample (32-bit view)")},
  });
}

TEST_F(RegistryCommandsTest, EnumListsSubkeysSortedIgnoringCase) {
  Check({
      {{"reg", "enum", kSample}, 0, Is("Alpha\nbeta\n"), Nothing()},
      {{"reg", "enum", "HKLM\\Software"}, 0, Is("Quarnel\nWow6432Node\n"), Nothing()},
      {{"reg", "enum", "Software", "--view", "32"}, 0, Is("Quarnel\n"), Nothing()},
      {{"reg", "enum", "Software\\Quarnel\\Sample\\Alpha"}, 1, Nothing(),
       Is("kelmshore reg enum: HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Sample\\Alpha (64-bit view) "
          "has no subkeys, or does not exist\n")},
      {{"reg", "enum", "Software\\Nowhere"}, 1, Nothing(), Has("has no subkeys, or does not exist")},
  });
}

TEST_F(RegistryCommandsTest, KeysOutsideTheLocalMachineRootAndUnknownViewsAreRefused) {
  Check({
      {{"reg", "query", "HKEY_CURRENT_USER\\Software", "X"}, 2, Nothing(),
       Has("only keys under HKEY_LOCAL_MACHINE can be read, not HKEY_CURRENT_USER")},
      {{"reg", "enum", "HKCU\\Software"}, 2, Nothing(), Has("not HKCU")},
      {{"reg", "query", kSample, "Folder", "--view", "16"}, 2, Nothing(), Has("--view takes 32 or 64, not \"16\"")},
  });
}

}  // namespace
}  // namespace kelmshore::test
