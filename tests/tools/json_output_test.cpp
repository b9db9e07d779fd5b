// --json on every command that reads: one JSON document on stdout, in
// ASCII, with the stored bytes kept where they are no text.
#include "tools/tool_runner.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kelmshore::test {
namespace {

using Json = nlohmann::json;

const std::string kRunLog = std::string(KELMSHORE_FIXTURES_DIR) + "/tools/run/run.xml";

// Expected documents are compared after parsing, so the order of members and the spacing do not
// matter to these tests. What must hold for the raw bytes of the output is checked in RunJson,
// before it parses them.
class JsonOutputTest : public ToolTest {
 protected:
  // The one document the command prints, after checking its exit code.
  Json RunJson(const std::vector<std::string>& args, int exitCode) const {
    // The arguments are const, so the option goes onto a copy. It is added last, behind the
    // positional arguments and their own options.
    std::vector<std::string> withJson = args;
    withJson.push_back("--json");
    const ToolResult result = Run(withJson);
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    // Bytes from 0x80 up fail whether char is signed or not: signed they are negative and miss the
    // lower bound, unsigned they miss the upper one.
    const auto ascii = [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n'; };
    EXPECT_TRUE(std::all_of(result.out.begin(), result.out.end(), ascii)) << result.out;
    // The first line break must also be the last byte, so a second line or a missing line end
    // fails here.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << "not one line: " << result.out;
    // With exceptions turned off, malformed text gives a discarded value, which equals no expected
    // document, so the comparison in the test fails instead of an exception ending it.
    return Json::parse(result.out, nullptr, false);
  }
};

TEST_F(JsonOutputTest, PathsAndTheRecentModelsList) {
  const std::string product = "/Quarnel/Veltrane Meridan v12/";
  EXPECT_EQ(RunJson({"paths"}, 0), (Json{{"applicationData", m_dataHome + product},
                                         {"programData", m_dir.File("shared") + product},
                                         {"sharedDocuments", "/home/Shared" + product}}));

  ASSERT_EQ(Run({"mru", "add", "/m/caf\xe9.dat"}).exitCode, 0);  // Latin-1: no UTF-8
  // Two characters of three UTF-8 bytes each: valid text, so this path must come back as a plain
  // string.
  ASSERT_EQ(Run({"mru", "add", "/m/\xe6\xa8\xa1\xe5\x9e\x8b.dat", "--checked"}).exitCode, 0);
  // A path that is not UTF-8 becomes an object: "text" has U+FFFD for the bad byte, and "bytes"
  // has the whole path in hex, where e9 is the byte that "text" loses.
  EXPECT_EQ(RunJson({"mru", "list", "--max", "4"}, 0),
            (Json{{"file", ListFile()},
                  {"maxEntries", 4},
                  {"entries",
                   {{{"path", "/m/\xe6\xa8\xa1\xe5\x9e\x8b.dat"}, {"checked", true}},
                    {{"path", {{"text", "/m/caf\xef\xbf\xbd.dat"}, {"bytes", "2f6d2f636166e92e646174"}}},
                     {"checked", false}}}},
                  {"checkedLimitReached", false}}));
  // The lookup ignores ASCII case, and "path" repeats the argument's spelling, not the stored one.
  const Json checked = RunJson({"mru", "check", "/M/\xe6\xa8\xa1\xe5\x9e\x8b.DAT"}, 0);
  EXPECT_EQ(checked["inList"], true);
  EXPECT_EQ(checked["checked"], true);
  EXPECT_EQ(checked["path"], "/M/\xe6\xa8\xa1\xe5\x9e\x8b.DAT");
  // An absent path and an unchecked one both exit 1 with "checked" false; "inList" tells them
  // apart.
  const Json absent = RunJson({"mru", "check", "/m/other.dat"}, 1);
  EXPECT_EQ(absent["inList"], false);
  EXPECT_EQ(absent["checked"], false);
}

TEST_F(JsonOutputTest, ProcessingLog) {
  const Json log = RunJson({"log", "show", kRunLog, "--messages"}, 0);
  EXPECT_EQ(log["file"], kRunLog);
  ASSERT_EQ(log["models"].size(), 3u);
  // "countNotes" is empty because the stated counts, 1 and 1, agree with the two messages.
  EXPECT_EQ(
      log["models"][2],
      (Json{{"name", "/srv/jobs/line 7.dat"},
            {"complete", false},
            {"warningCount", 1},
            {"errorCount", 1},
            {"messageCount", 2},
            {"countNotes", Json::array()},
            {"messages",
             {{{"type", 1}, {"kind", "warning"}, {"level", 2}, {"text", "segment 4 is shorter than its fittings"}},
              {{"type", 2}, {"kind", "error"}, {"level", 3}, {"text", "line 7 has no outlet: processing stopped"}}}}}));
  // Without --messages the member is left out altogether; an empty array would read as a model
  // with no messages.
  EXPECT_FALSE(RunJson({"log", "show", kRunLog}, 0)["models"][0].contains("messages"));
  // Errors stay on stderr, and nothing is printed for a log that does not load.
  const ToolResult missing = Run({"log", "show", m_dir.File("missing.xml"), "--json"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.out, "");
}

TEST_F(JsonOutputTest, RegistryAndCompanion) {
  // The title holds raw ESC and BEL bytes. They must survive the round trip, while RunJson's ASCII
  // check proves that they reach stdout as escapes.
  AddRegistryFile("50-sample.reg",
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample]\r\n"
                  "\"Title\"=\"\x1b]0;owned\x07 \xc3\xa9\"\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample\\beta]\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Sample\\Alpha]\r\n");
  // The root's short form is expanded, but the rest of the key keeps the caller's spelling:
  // "Software", though the file has "SOFTWARE".
  EXPECT_EQ(RunJson({"reg", "query", "HKLM\\Software\\Quarnel\\Sample", "Title"}, 0),
            (Json{{"key", "HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Sample"},
                  {"view", 64},
                  {"value", "Title"},
                  {"type", "REG_SZ"},
                  {"data", "\x1b]0;owned\x07 \xc3\xa9"}}));
  EXPECT_EQ(RunJson({"reg", "query", "Software\\Quarnel\\Sample", "Missing", "--view", "32"}, 1)["data"], nullptr);
  // Two plain strings in braces make a JSON array, not an object. The file lists beta first, so
  // this order comes from sorting.
  EXPECT_EQ(RunJson({"reg", "enum", "Software\\Quarnel\\Sample"}, 0)["subkeys"], (Json{"Alpha", "beta"}));
  EXPECT_EQ(RunJson({"reg", "enum", "Software\\Nowhere"}, 1)["subkeys"], Json::array());

  EXPECT_EQ(RunJson({"companion"}, 1), (Json{{"generation", 0}}));
  const Json explained = RunJson({"companion", "--explain"}, 1);
  EXPECT_EQ(explained["generation"], 0);
  ASSERT_EQ(explained["steps"].size(), 2u);
  EXPECT_NE(explained["steps"][1].get<std::string>().find("not installed"), std::string::npos);

  const Json store = RunJson({"reg", "check"}, 0);
  EXPECT_EQ(store["folder"], m_registryDir);
  EXPECT_EQ(store["from"], "KELMSHORE_REGISTRY_DIR");
  // The outer braces make an array of one object. The 3 keys are the three sections written above.
  EXPECT_EQ(
      store["files"],
      (Json{{{"file", m_registryDir + "/50-sample.reg"}, {"read", true}, {"keys", 3}, {"skipped", Json::array()}}}));
}

}  // namespace
}  // namespace kelmshore::test
