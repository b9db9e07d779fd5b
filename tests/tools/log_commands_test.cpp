// kelmshore log show|report: processing log files, through the tool.
#include "tools/tool_runner.h"

namespace kelmshore::test {
namespace {

const std::string kFixtures = std::string(KELMSHORE_FIXTURES_DIR) + "/tools/";
// Built from kFixtures, so it must stay below it: strings at namespace scope are initialised in
// the order of their definitions within a file.
const std::string kRunLog = kFixtures + "run/run.xml";
const std::string kHostileLog = kFixtures + "hostile.xml";

// Adds nothing to ToolTest but a name for the suite. A row given to Check holds the arguments, the
// exit code, then what stdout and stderr must be: Is for the exact text, Has for a part of it,
// Nothing for no output.
class LogCommandsTest : public ToolTest {};

// Shared by the tests that read the log by name and from standard input, so both must print the
// same table. The messages column counts messages of other types too: valve.dat has 1 warning and
// 0 errors but 2 messages.
constexpr char kRunTable[] =
    "status       warnings errors messages  model\n"
    "Complete            0      0        1  /srv/models/Area 2/pump.dat\n"
    "Complete            1      0        2  /srv/models/Area 2/valve.dat\n"
    "Not Complete        1      1        2  /srv/jobs/line 7.dat\n";

// With --messages the rows stay as they are and each model's messages follow its row, indented.
// Types 1 and 2 are printed as "warning" and "error", while type 0 keeps its number.
TEST_F(LogCommandsTest, ShowListsModelsAndWithMessagesTheirMessages) {
  Check({
      {{"log", "show", kRunLog}, 0, Is(kRunTable), Nothing()},
      {{"log", "show", kRunLog, "--messages"},
       0,
       Is("status       warnings errors messages  model\n"
          "Complete            0      0        1  /srv/models/Area 2/pump.dat\n"
          "    type 0   level 1   model read\n"
          "Complete            1      0        2  /srv/models/Area 2/valve.dat\n"
          "    type 0   level 1   model read\n"
          "    warning  level 2   valve has no supports; default supports used\n"
          "Not Complete        1      1        2  /srv/jobs/line 7.dat\n"
          "    warning  level 2   segment 4 is shorter than its fittings\n"
          "    error    level 3   line 7 has no outlet: processing stopped\n"),
       Nothing()},
  });
}

TEST_F(LogCommandsTest, CountsAreShownAsTheFileStatesThemAndMarkedWhereWrong) {
  // The library never recounts: 5 warnings and no messages stay so, and
  // the tool says what disagrees.
  const std::string path = m_dir.File("counts.xml");
  // A message needs no text or level to be counted; its type alone decides whether it is a warning
  // or an error.
  const std::string warning = "<Error><Type>1</Type></Error>";
  // Model by model: "a" has a status in capitals and a count with trailing letters, the second is
  // empty, "b" has spaces around a count that is right, "c" has a negative count and no error
  // count, and "d" has a count that starts with a raw ESC. The root is in lower case, which is
  // accepted as well.
  WriteFileBytes(path,
                 "<models><Model><Name>a</Name><Status>COMPLETE</Status><WarningCount>5</WarningCount>"
                 "<ErrorCount>12x</ErrorCount></Model><Model/>"
                 "<Model><Name>b</Name><WarningCount> 2 </WarningCount><ErrorCount>0</ErrorCount><Errors>" +
                     warning + warning +
                     "</Errors></Model>"
                     "<Model><Name>c</Name><WarningCount>-3</WarningCount><Errors>" +
                     warning +
                     "</Errors></Model>"
                     "<Model><Name>d</Name><ErrorCount>\x1b[2J</ErrorCount></Model></models>");
  // A note appears where a count cannot be read in full, is negative, or differs from the
  // messages. "a" gets two: 12x is read as 12, and then 5 and 12 do not match 0 and 0. The empty
  // model and "b" get none. "d" gets one, since its unreadable count becomes 0 and it has no
  // messages. Its ESC is printed as U+FFFD, so it never reaches the terminal.
  Check({{{"log", "show", path},
          0,
          Is("status       warnings errors messages  model\n"
             "Complete            5     12        0  a\n"
             "    ! the error count \"12x\" is not a number (read as 12)\n"
             "    ! the counts say 5 warnings and 12 errors, the messages hold 0 and 0\n"
             "Not Complete        0      0        0  \n"
             "Not Complete        2      0        2  b\n"
             "Not Complete       -3      0        1  c\n"
             "    ! the warning count -3 is negative\n"
             "    ! the counts say -3 warnings and 0 errors, the messages hold 1 and 0\n"
             "Not Complete        0      0        0  d\n"
             "    ! the error count \"\xef\xbf\xbd[2J\" is not a number (read as 0)\n"),
          Nothing()}});
  // The raw output is searched, not a parsed document, so this also fixes the order of the
  // members. The notes have the same words as in the table, without the leading mark.
  const ToolResult json = Run({"log", "show", path, "--json"});
  EXPECT_NE(json.out.find("\"name\":\"c\",\"complete\":false,\"warningCount\":-3,\"errorCount\":0,\"messageCount\":1,"
                          "\"countNotes\":[\"the warning count -3 is negative\",\"the counts say -3 warnings and 0 "
                          "errors, the messages hold 1 and 0\"]"),
            std::string::npos)
      << json.out;
}

TEST_F(LogCommandsTest, FilesThatAreNoLogExitTwoNamingTheFile) {
  const std::string notXml = m_dir.File("notes.txt");
  WriteFileBytes(notXml, "not <xml");
  const std::string doctype = m_dir.File("doctype.xml");
  // The entity is never used and the root element is right, so the declaration alone is the reason
  // for the refusal.
  WriteFileBytes(doctype, "<!DOCTYPE Models [<!ENTITY e 'x'>]><Models/>");
  const std::string broken = m_dir.File("broken.xml");
  WriteFileBytes(broken, "<Models>\n  <Model><Name>a\x1b[2J</Name>\n  </Models>\n");
  const std::string brokenLine = m_dir.File("broken-line.xml");
  // The same error on the line with the ESC. The ESC counts as one column, though it is shown as
  // the four characters \x1b: "a" is in 16, ESC in 17, "[2J" in 18 to 20 and "</" in 21 and 22,
  // which puts the name in 23.
  WriteFileBytes(brokenLine, "<Models>\n  <Model><Name>a\x1b[2J</Models>\n");
  const std::string otherRoot = m_dir.File("settings.xml");
  // Well-formed XML, so parsing succeeds and the refusal comes from the root's name. That is why
  // the message has no line or column.
  WriteFileBytes(otherRoot, "<Settings><Model/></Settings>");
  const std::string missing = m_dir.File("missing.xml");
  // Both commands must fail alike. Their messages differ in the command name at the front and in
  // nothing else.
  for (const char* command : {"show", "report"}) {
    const std::string who = std::string("kelmshore log ") + command + ": ";
    // The quoted line is indented by four spaces on top of its own, so a line that starts with two
    // is shown behind six. Has is used where the text goes on with a part the test does not fix,
    // such as the reason why a file cannot be read.
    Check({
        // FILE:LINE:COLUMN: reason, then the line, escaped.
        {{"log", command, notXml},
         2,
         Nothing(),
         Is(who + notXml + ":1:1: text is not allowed outside the root element\n    not <xml\n")},
        {{"log", command, doctype},
         2,
         Nothing(),
         Has(who + doctype + ":1:1: a document type definition is not allowed\n")},
        {{"log", command, broken},
         2,
         Nothing(),
         Is(who + broken + ":3:5: an end tag does not match its start tag\n      </Models>\n")},
        {{"log", command, brokenLine},
         2,
         Nothing(),
         Is(who + brokenLine +
            ":2:23: an end tag does not match its start tag\n      <Model><Name>a\\x1b[2J</Models>\n")},
        {{"log", command, otherRoot},
         2,
         Nothing(),
         Is(who + "\"" + otherRoot + "\" is not a processing log: its root element is \"Settings\", not \"Models\"\n")},
        {{"log", command, missing}, 2, Nothing(), Has(who + "cannot read " + missing)},
        {{"log", command, m_dir.path()}, 2, Nothing(), Has(who + "cannot read")},
        {{"log", command, ""}, 2, Nothing(), Is(who + "the file name is empty\n")},
        {{"log", command}, 2, Nothing(), Has(who + "expects FILE")},
    });
  }
}

TEST_F(LogCommandsTest, ReportIsOnePageWithASummaryRowPerModelAndTheMessages) {
  const std::string out = m_dir.File("report.html");
  // With -o the page goes to the file and stdout carries just the confirmation, naming the file.
  Check({{{"log", "report", kRunLog, "-o", out}, 0, Is("wrote \"" + out + "\"\n"), Nothing()}});
  // Kept for the end of the test, where the page printed without -o must equal it byte for byte.
  const std::string page = ReadFileBytes(out);
  // The elements of a braced list in a range-for must share one type, hence the std::string around
  // the literals. The totals are sums over the three models: warnings 0+1+1=2, errors 0+0+1=1,
  // messages 1+2+2=5. The two messages of type 0 make up "Other (2)". Links such as #model-2 count
  // the models from 1 in the order of the log. The time of writing is matched up to the century,
  // as it depends on when the fixture was put on the disk.
  for (const std::string& part : {
           std::string("<meta charset=\"UTF-8\">"),
           std::string(
               "<tr class=\"model complete\"><td class=\"name\"><a href=\"#model-2\">/srv/models/Area 2/valve.dat"
               "</a></td><td class=\"status\">Complete</td><td class=\"count warnings nonzero\">1</td>"
               "<td class=\"count errors\">0</td><td class=\"count messages nonzero\">2</td></tr>"),
           std::string("<tr class=\"model not-complete\"><td class=\"name\"><a href=\"#model-3\">/srv/jobs/line 7.dat"
                       "</a></td><td class=\"status\">Not Complete</td>"),
           std::string(
               "<tr class=\"message error\" data-kind=\"error\"><td class=\"type\">Error</td>"
               "<td class=\"level\">3</td><td class=\"text\">line 7 has no outlet: processing stopped</td></tr>"),
           std::string("<tr class=\"message warning\" data-kind=\"warning\"><td class=\"type\">Warning</td>"),
           std::string("<tr class=\"message other\" data-kind=\"other\"><td class=\"type\">Type 0</td>"),
           std::string("Errors (1)"),
           std::string("Warnings (2)"),
           std::string("Other (2)"),
           "<p class=\"source\">" + kRunLog + "</p>\n<p class=\"source modified\">last written 20",
           std::string("<tfoot><tr class=\"totals\"><td>All 3 models</td><td class=\"verdict failed\">Not complete: "
                       "1 of 3 models</td><td class=\"count warnings nonzero\">2</td><td class=\"count errors "
                       "nonzero\">1</td><td class=\"count messages nonzero\">5</td></tr></tfoot>"),
           std::string("<input type=\"search\" id=\"search\""),
           std::string("<option value=\"errors\">errors first"),
           std::string("<p class=\"filtered\" hidden>The filter hides all 2 messages of this model.</p>"),
       }) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Self-contained: nothing that a browser would fetch.
  for (const char* fetch : {"src=", "<link", "url(", "@import", "http:", "https:"}) {
    // The whole page is searched, text taken from the log included, so the fixture must not
    // contain these strings itself.
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
  }
  // Without -o the page itself is the output, with no confirmation line mixed in.
  Check({{{"log", "report", kRunLog}, 0, Is(page), Nothing()}});
}

// The run's verdict is its worst model's: not complete, then errors, then warnings.
TEST_F(LogCommandsTest, ReportTotalsGiveTheRunsVerdict) {
  // The models state counts but hold no messages, so the verdicts below can come from the stated
  // counts alone. An empty status makes a model not complete.
  const auto model = [](const char* status, int warnings, int errors) {
    return std::string("<Model><Name>m</Name><Status>") + status + "</Status><WarningCount>" +
           std::to_string(warnings) + "</WarningCount><ErrorCount>" + std::to_string(errors) + "</ErrorCount></Model>";
  };
  struct Case {
    std::string models;
    std::string verdict;
  };
  // A verdict starts inside the class attribute, so its quote and bracket close the tag, and the
  // check below adds </td> behind it. A bare "Complete" therefore cannot match "Complete, with 1
  // warning". In the fourth case the errors, 0+3=3, outrank the warnings, 2+1=3, which are not
  // mentioned. In the last, two models of three have no status.
  const std::vector<Case> cases = {
      {"", "none\">No models"},
      {model("Complete", 0, 0) + model("Complete", 0, 0), "ok\">Complete"},
      {model("Complete", 1, 0), "warnings\">Complete, with 1 warning"},
      {model("Complete", 2, 0) + model("Complete", 1, 3), "errors\">Complete, with 3 errors"},
      {model("Complete", 0, 0) + model("", 0, 0) + model("", 0, 0), "failed\">Not complete: 2 of 3 models"},
  };
  const std::string path = m_dir.File("verdict.xml");
  for (const Case& c : cases) {
    // The same file is overwritten for each case, so a case must be checked before the next one is
    // written.
    WriteFileBytes(path, "<Models>" + c.models + "</Models>");
    Check({{{"log", "report", path}, 0, Has("<td class=\"verdict " + c.verdict + "</td>"), Nothing()}});
  }
}

TEST_F(LogCommandsTest, HostileTextIsEscapedInTheReportAndShownLiterallyByShow) {
  const ToolResult report = Run({"log", "report", kHostileLog});
  ASSERT_EQ(report.exitCode, 0) << report.err;
  // The strings end in a real quote or bracket where that matters: the word onerror= does occur in
  // the page, followed by &quot;, and is harmless there as text.
  for (const char* raw : {"<script>alert", "<img", "</td></table>", "onerror=\"", "<b>"}) {
    EXPECT_EQ(report.out.find(raw), std::string::npos) << raw;
  }
  // The closing </a> ties the first string to the model's link. In the last one the message text,
  // once the XML is decoded, holds "&amp;" literally. Its ampersand is escaped again, so a browser
  // shows the message as it was logged and does not decode it twice.
  for (const char* escaped : {"&lt;script&gt;alert(&quot;name&quot;)&lt;/script&gt;</a>",
                              "&lt;/td&gt;&lt;/table&gt;&lt;img src=x onerror=&quot;alert(&#39;message&#39;)&quot;&gt;",
                              "a &amp;amp; b &lt;b&gt;bold&lt;/b&gt;"}) {
    EXPECT_NE(report.out.find(escaped), std::string::npos) << escaped;
  }
  // The page's only script is its own filter.
  EXPECT_EQ(report.out.find("<script>"), report.out.rfind("<script>"));

  // A line break in a name cannot forge a line of the table.
  const std::string path = m_dir.File("newline.xml");
  // The name's second half imitates a row of the table. It must stay behind the escaped line
  // break, on the row of its own model.
  WriteFileBytes(path, "<Models><Model><Name>a\nComplete  0 0 0  b</Name></Model></Models>");
  Check({{{"log", "show", path}, 0, Has("0  a\\x0aComplete  0 0 0  b\n"), Nothing()}});
}

// C1 controls (U+009B is a terminal's command introducer) are escaped as
// C0 ones are, byte by byte; other characters, in any code page, are not.
TEST_F(LogCommandsTest, ShowEscapesEveryControlCharacter) {
  const std::string path = m_dir.File("controls.xml");
  // The references decode to characters whose UTF-8 form is c2 followed by the code itself: U+009B
  // is c2 9b, and both bytes are escaped. U+00A0 is the first character past the C1 range and must
  // pass unchanged, as must the two letters after "d". DEL (7f) is a single byte and is escaped
  // too.
  WriteFileBytes(path,
                 "<?xml version='1.0' encoding='utf-8'?><Models><Model><Name>a&#x9b;31mb&#x85;c&#x7f;d"
                 "\xc3\xa9\xe8\xa1\xa8</Name><ErrorCount>1</"
                 "ErrorCount><Errors><Error><Description>&#x90;&#x9f;&#xa0;x</Description>"
                 "<Type>2</Type><Level>1</Level></Error></Errors></Model></Models>");
  // Both locales must give the same bytes: the plain C locale does not turn the characters beyond
  // ASCII into "?".
  for (const char* locale : {"C", "C.UTF-8"}) {
    m_env["LC_ALL"] = locale;
    Check({{{"log", "show", path, "--messages"},
            0,
            Has("  a\\xc2\\x9b31mb\\xc2\\x85c\\x7fd\xc3\xa9\xe8\xa1\xa8\n"
                "    error    level 1   \\xc2\\x90\\xc2\\x9f\xc2\xa0x\n"),
            Nothing()}});
  }
  // Shift-JIS: lead bytes 0x80 to 0x9F start characters, never controls (the
  // library writes "?" for what the code page lacks).
  KELMSHORE_REQUIRE_LOCALE(sjis, "ja_JP.SJIS");
  m_env["LC_ALL"] = "ja_JP.SJIS";
  // The first letter has no place in this code page and becomes "?". The second is 95 5c: its lead
  // byte lies in the C1 range and its trail byte is the code of a backslash, so an escape that
  // went byte by byte here would break the character.
  Check({{{"log", "show", path}, 0, Has("\\x7fd?\x95\x5c\n"), Nothing()}});
}

TEST_F(LogCommandsTest, DashReadsStandardInputAndWritesStandardOutput) {
  // m_stdin names the file that later runs get as their standard input.
  m_stdin = kRunLog;
  Check({{{"log", "show", "-"}, 0, Is(kRunTable), Nothing()}});
  // "-o -" means stdout, the same as leaving -o out. The confirmation line must be missing then,
  // because it would end up in the page.
  const ToolResult fromFile = Run({"log", "report", kRunLog, "-o", "-"});
  const ToolResult piped = Run({"log", "report", "-", "-o", "-"});
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  // Joined, the two are empty only if neither run wrote to stderr.
  EXPECT_EQ(fromFile.err + piped.err, "");
  EXPECT_EQ(fromFile.out, Run({"log", "report", kRunLog}).out);
  // A piped log has no file name, so the page names the stream where the path would stand, with
  // nothing behind it in the paragraph.
  EXPECT_NE(piped.out.find("<p class=\"source\">standard input</p>"), std::string::npos);
  EXPECT_NE(piped.out.find("/srv/jobs/line 7.dat</a>"), std::string::npos);
  // The stylesheet is looked for beside the log, and a stream has no folder to look in, so the
  // option is refused instead of ignored. In JSON the missing name is null, which no file's name
  // can be mistaken for.
  Check({
      {{"log", "report", "-", "--stylesheet"}, 2, Nothing(), Has("--stylesheet applies the stylesheet beside the log")},
      {{"log", "show", "-", "--json"},
       0,
       Has("{\"file\":null,\"models\":[{\"name\":\"/srv/models/Area 2/pump.dat\""),
       Nothing()},
  });
  // From here the stream holds text that does not parse. The error has the form used for files,
  // with "standard input" in place of the path.
  m_stdin = m_dir.File("notes.txt");
  WriteFileBytes(m_stdin, "not <xml");
  Check({{{"log", "show", "-"},
          2,
          Nothing(),
          Is("kelmshore log show: standard input:1:1: text is not allowed outside the root element\n    not <xml\n")}});
}

TEST_F(LogCommandsTest, ReportOutputThatCannotBeWrittenExitsTwo) {
  // The folders do not exist and the command does not create them.
  const std::string out = m_dir.File("no/such/folder/report.html");
  // The reason after the colon is left open. An empty name after -o is an error, not another way
  // to ask for stdout.
  Check({
      {{"log", "report", kRunLog, "-o", out},
       2,
       Nothing(),
       Has("kelmshore log report: cannot write \"" + out + "\": ")},
      {{"log", "report", kRunLog, "-o", ""}, 2, Nothing(), Has("the output file name is empty")},
  });
}

}  // namespace
}  // namespace kelmshore::test
