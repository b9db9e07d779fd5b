// The HTML report in a real browser: headless Chromium loads the page the
// tool writes, runs its script, and gives back the resulting DOM and a
// screenshot. Skipped when no chromium is on PATH, unless
// KELMSHORE_REQUIRE_BROWSER is set (as CI sets it).
#include "tools/tool_runner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <unistd.h>

// Chromium() copies this list whole for the browser, unlike ToolTest::Run, which replaces some of
// its variables.
extern char** environ;

namespace kelmshore::test {
namespace {

namespace fs = std::filesystem;

// Ends in a slash, so fixture names are appended directly; kBuildDir has none added, and its users
// put "/" in front of the file name.
const std::string kFixtures = std::string(KELMSHORE_FIXTURES_DIR) + "/tools/";
const std::string kBuildDir = KELMSHORE_BUILD_DIR;

// Tries the PATH folders from left to right, and the first executable match wins, as in a shell.
// An unset PATH reads as an empty stream, so the loop never runs and the result is nullopt.
std::optional<std::string> ChromiumOnPath() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current directory by POSIX custom: "/usr/bin::/bin" also tries
    // "./chromium".
    const std::string candidate = (folder.empty() ? "." : folder) + "/chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// Keeps ASCII letters, digits and "/-._~", and writes other bytes as %XX. Without that, a "#" or
// "?" in a folder name would end the path and begin a fragment or a query. A real fragment must
// therefore be added after this call, or its "#" would turn into "%23".
std::string FileUrl(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char byte : fs::absolute(path).string()) {
    // Bytes of UTF-8 names can be negative as plain char, which std::isalnum does not accept and
    // which would make c >> 4 a negative index.
    const auto c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Counts without overlap, since the search goes on after the end of each hit: "aa" is found once
// in "aaa". The part must not be empty, because the search would then find the same place forever.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class ReportBrowserTest : public ToolTest {
 protected:
  // FAIL and GTEST_SKIP both return from here, and googletest then leaves out the test body. A
  // body that runs can thus rely on m_chromium being set.
  void SetUp() override {
    const auto found = ChromiumOnPath();
    if (!found) {
      if (std::getenv("KELMSHORE_REQUIRE_BROWSER") != nullptr) FAIL() << "no chromium on PATH";
      GTEST_SKIP() << "no chromium on PATH: the report's browser check did not run "
                      "(apt-get install chromium)";
    }
    m_chromium = *found;
  }

  // Hands back the output path even when the tool failed: the EXPECT records the failure and the
  // test goes on. An ASSERT cannot stand here, as it needs a function returning void.
  std::string WriteReport(const std::string& log, const std::string& out) const {
    const ToolResult written = Run({"log", "report", log, "-o", out});
    EXPECT_EQ(written.exitCode, 0) << written.err;
    return out;
  }

  // Runs chromium on the page (with a fragment such as "#q=text") and extra
  // arguments; its stdout.
  std::string Chromium(const std::string& page, const std::vector<std::string>& extra,
                       const std::string& fragment = "") const {
    // Each start gets a profile folder of its own, "profile-0", "profile-1" and so on, so no state
    // from an earlier page load reaches the next one.
    const std::string profile = m_dir.File("profile-" + std::to_string(m_runs++));
    fs::create_directories(profile);
    std::vector<std::string> argv = {m_chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-sync",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--user-data-dir=" + profile};
    // Chromium's sandbox refuses to run as root.
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The fragment goes on after FileUrl has encoded the path, so its "#" and "=" reach the
    // browser as they are.
    argv.push_back(FileUrl(page) + fragment);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    // Both files are used again by the next start, which truncates them; the output is therefore
    // returned as a string, not as a path.
    const std::string out = m_dir.File("chromium.out");
    const std::string err = m_dir.File("chromium.err");
    // After 120 seconds RunProgram kills the browser's whole process group, helper processes
    // included, and returns -1, so the check below fails as well and prints the browser's stderr.
    const int exitCode = RunProgram(argv, environment, out, err, 120);
    EXPECT_EQ(exitCode, 0) << ReadFileBytes(err);
    return ReadFileBytes(out);
  }

  std::string m_chromium;
  // Mutable because Chromium() is const, yet must number its profiles.
  mutable int m_runs = 0;
};

TEST_F(ReportBrowserTest, PageShowsEveryModelWithItsCountsAndItsScriptRuns) {
  const std::string page = WriteReport(kFixtures + "run/run.xml", m_dir.File("run.html"));
  const std::string dom = Chromium(page, {"--dump-dom"});
  EXPECT_EQ(Occurrences(dom, "<tr class=\"model "), 3u) << dom;
  // The class "nonzero" goes with counts above 0 only, so the rows pin down both the numbers and
  // their marking.
  for (const char* row : {
           "<a href=\"#model-1\">/srv/models/Area 2/pump.dat</a></td><td class=\"status\">Complete</td>"
           "<td class=\"count warnings\">0</td><td class=\"count errors\">0</td>",
           "<a href=\"#model-2\">/srv/models/Area 2/valve.dat</a></td><td class=\"status\">Complete</td>"
           "<td class=\"count warnings nonzero\">1</td><td class=\"count errors\">0</td>",
           "<a href=\"#model-3\">/srv/jobs/line 7.dat</a></td><td class=\"status\">Not Complete</td>"
           "<td class=\"count warnings nonzero\">1</td><td class=\"count errors nonzero\">1</td>",
       }) {
    EXPECT_NE(dom.find(row), std::string::npos) << row;
  }
  // One error and two warnings leave two of the five messages of neither kind; the totals row
  // below repeats the two warnings as the sum 0 + 1 + 1.
  EXPECT_EQ(Occurrences(dom, "<tr class=\"message error\""), 1u);
  EXPECT_EQ(Occurrences(dom, "<tr class=\"message warning\""), 2u);
  // Only the page's own script writes this.
  EXPECT_NE(dom.find("<output id=\"shown\">showing 5 of 5 messages</output>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<tr class=\"totals\"><td>All 3 models</td><td class=\"verdict failed\">Not complete: 1 of 3 "
                     "models</td><td class=\"count warnings nonzero\">2</td>"),
            std::string::npos)
      << dom;
  // Each model has a note for the case that the filter hides all its messages. A DOM dump writes
  // the bare attribute as hidden="", and with no filter all three notes must carry it.
  EXPECT_EQ(Occurrences(dom, "<p class=\"filtered\" hidden=\"\">"), 3u) << "a note shows with nothing filtered";
}

// The view the address asks for, as the page's controls would set it.
TEST_F(ReportBrowserTest, SearchFilterAndOrderHideAndSortTheMessages) {
  const std::string page = WriteReport(kFixtures + "run/run.xml", m_dir.File("run.html"));
  const std::string searched = Chromium(page, {"--dump-dom"}, "#q=OUTLET");
  EXPECT_NE(searched.find("showing 1 of 5 messages"), std::string::npos) << searched;
  // The tag closes right after data-index, so this text is found only if the row has no hidden
  // attribute. The check on index 2 below is the reverse: there the attribute must be present.
  EXPECT_NE(searched.find("<tr class=\"message error\" data-kind=\"error\" data-index=\"4\"><td class=\"type\">"),
            std::string::npos)
      << searched;
  EXPECT_EQ(Occurrences(searched, "data-kind=\"warning\" data-index=\"2\" hidden=\"\""), 1u) << searched;
  // Every message of the first two models is hidden, so each says so.
  EXPECT_EQ(Occurrences(searched, "<p class=\"filtered\">The filter hides all"), 2u) << searched;

  const std::string warningsOnly = Chromium(page, {"--dump-dom"}, "#show=warning");
  EXPECT_NE(warningsOnly.find("showing 2 of 5 messages"), std::string::npos) << warningsOnly;
  // The note and the table change places: the note has lost its hidden attribute, and the table
  // right after it has gained one.
  EXPECT_NE(warningsOnly.find("<p class=\"filtered\">The filter hides all 1 message of this model.</p>\n"
                              "<table class=\"messages\" hidden=\"\">"),
            std::string::npos)
      << warningsOnly;

  // Errors first: in the third model the error moves above the warning.
  const std::string ordered = Chromium(page, {"--dump-dom"}, "#order=errors");
  // Positions in the dumped text stand for the order of rows. The index stays with its message
  // when the rows move, so 4 coming before 3 shows the sort.
  const std::size_t error = ordered.find("data-index=\"4\"");
  const std::size_t warning = ordered.find("data-index=\"3\"");
  ASSERT_NE(error, std::string::npos) << ordered;
  EXPECT_LT(error, warning) << ordered;
  // Sorting must not hide anything.
  EXPECT_NE(ordered.find("showing 5 of 5 messages"), std::string::npos);
}

// A log as a real run leaves it: several models, a few hundred messages.
TEST_F(ReportBrowserTest, ScreenshotOfARealisticLog) {
  std::string log = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Models>";
  const char* const texts[] = {"segment %d is shorter than its fittings", "support %d carries more than its rating",
                               "line %d has no outlet: processing stopped", "model read: %d elements"};
  for (int m = 1; m <= 6; ++m) {
    std::string messages;
    int warnings = 0;
    int errors = 0;
    for (int i = 0; i < 50; ++i) {
      // The error test comes first and wins. For m = 1, i = 3 gives 22 % 11 == 0, an error, though
      // 10 % 5 == 0 holds too; i = 8 gives 57 % 11 == 2 and 25 % 5 == 0, a warning.
      const int type = (i * 7 + m) % 11 == 0 ? 2 : (i * 3 + m) % 5 == 0 ? 1 : 0;
      warnings += type == 1 ? 1 : 0;
      errors += type == 2 ? 1 : 0;
      char text[96];
      // Errors take text 2, warnings alternate between 0 and 1, and the rest take 3. Each text
      // must hold exactly one %d, as a single int is passed.
      std::snprintf(text, sizeof text, texts[type == 2 ? 2 : type == 1 ? i % 2 : 3], i + 1);
      messages += "<Error><Type>" + std::to_string(type) + "</Type><Level>" + std::to_string(1 + i % 3) +
                  "</Level><Description>" + text + "</Description></Error>";
    }
    // Only model 4 is not complete, which gives the "1 of 6 models" expected below; 6 models of 50
    // messages give the 300.
    log += "<Model><Name>/srv/models/Area " + std::to_string(m) + "/line " + std::to_string(m * 10) +
           ".dat</Name><Status>" + (m == 4 ? "Not Complete" : "Complete") + "</Status><WarningCount>" +
           std::to_string(warnings) + "</WarningCount><ErrorCount>" + std::to_string(errors) + "</ErrorCount><Errors>" +
           messages + "</Errors></Model>";
  }
  WriteFileBytes(m_dir.File("large.xml"), log + "</Models>");
  // Page and screenshot go to the build folder rather than m_dir, where they can be looked at
  // after the run.
  const std::string page = WriteReport(m_dir.File("large.xml"), kBuildDir + "/report.html");
  const std::string dom = Chromium(page, {"--dump-dom"});
  EXPECT_NE(dom.find("showing 300 of 300 messages"), std::string::npos);
  EXPECT_NE(dom.find("Not complete: 1 of 6 models"), std::string::npos);

  const std::string screenshot = kBuildDir + "/report.png";
  // A picture left by an earlier run would otherwise satisfy the check below. Removing a file that
  // is not there is no error.
  fs::remove(screenshot);
  Chromium(page, {"--screenshot=" + screenshot, "--window-size=1200,1400", "--hide-scrollbars"});
  // These eight bytes are the PNG signature. A missing or cut-off file fails here too.
  EXPECT_EQ(ReadFileBytes(screenshot).substr(0, 8), "\x89PNG\r\n\x1a\n") << "no screenshot at " << screenshot;
}

// The log's text contains markup. The dump is taken after the page's script has run, so this
// covers both the HTML the tool writes and what the script does with it.
TEST_F(ReportBrowserTest, HostileTextStaysText) {
  const std::string page = WriteReport(kFixtures + "hostile.xml", m_dir.File("hostile.html"));
  const std::string dom = Chromium(page, {"--dump-dom"});
  EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
  // The one script element is the page's own; a second would have come from the log's text.
  EXPECT_EQ(Occurrences(dom, "<script"), 1u) << dom;
  // The name must still be there, as escaped text and not dropped. Quotes stay plain because a DOM
  // dump does not escape them in text.
  EXPECT_NE(dom.find("&lt;script&gt;alert(\"name\")&lt;/script&gt;</a>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("showing 2 of 2 messages"), std::string::npos) << dom;
}

}  // namespace
}  // namespace kelmshore::test
