// kelmshore log report --stylesheet: the stylesheet a log names, and what
// it may read.
#include "support/special_files.h"
#include "tools/tool_runner.h"

#include <filesystem>

namespace kelmshore::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(KELMSHORE_FIXTURES_DIR) + "/tools/";
const std::string kRunLog = kFixtures + "run/run.xml";
const std::string kHostileLog = kFixtures + "hostile.xml";

// A test's elements go between these two parts, ahead of xsl:output, because XSLT requires
// xsl:import to come before all other top-level elements. The text output method keeps an XML
// declaration out of the results, so they can be compared whole.
constexpr char kStylesheetStart[] = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
constexpr char kStylesheetEnd[] = "<xsl:output method='text'/></xsl:stylesheet>";

class StylesheetTest : public ToolTest {
 protected:
  // A log folder of the test's own (with a space in its name, as the
  // product's folders have): the log, its RazivoFiles folder, and beside
  // the folder files that no stylesheet may reach.
  StylesheetTest() {
    // m_logFolder is already set here: member initialisers run before the constructor body, and
    // after the base class that holds m_dir.
    fs::create_directories(m_logFolder + "/RazivoFiles");
    fs::copy_file(kFixtures + "run/RazivoFiles/RazIvo.xslt", m_logFolder + "/RazivoFiles/RazIvo.xslt");
    // Each outside file carries wording of its own, "read from outside", "outside secret" or
    // "password line", which the tests look for in the tool's messages to see whether any content
    // got through.
    WriteFileBytes(m_dir.File("outside.xslt"), std::string(kStylesheetStart) +
                                                   "<xsl:template match='/'>read from outside</xsl:template>" +
                                                   kStylesheetEnd);
    WriteFileBytes(m_dir.File("secret.xml"), "<secret>outside secret</secret>");
    // Not XML, so a parser that got as far as opening it would complain and might quote the line.
    WriteFileBytes(m_dir.File("passwd"), "root:x:0:0:password line:/root:/bin/bash\n");
  }

  // A one-model log whose stylesheet instruction holds the given data.
  std::string WriteLogNaming(const std::string& stylesheetData, const std::string& name = "log.xml") const {
    // Each call with the same name writes the same path again. A test that needs two logs at once
    // has to give the second another name.
    std::string path = m_logFolder + "/" + name;
    WriteFileBytes(path, "<?xml version='1.0' encoding='utf-8'?><?xml-stylesheet " + stylesheetData +
                             "?><Models><Model><Name>m</Name><Status>Complete</Status></Model></Models>");
    return path;
  }
  // The href stands between double quotes unescaped, so it must not contain one itself.
  std::string WriteLogWithHref(const std::string& href) const {
    return WriteLogNaming("type=\"text/xsl\" href=\"" + href + "\"");
  }
  // RazivoFiles/NAME holding a stylesheet of the given top-level elements
  // and a log that names it.
  std::string WriteLogWithStylesheet(const std::string& name, const std::string& elements) const {
    // Goes into RazivoFiles, so relative names inside the stylesheet start from there and not from
    // the log's folder: "../" is still inside, "../../" is out.
    WriteFileBytes(m_logFolder + "/RazivoFiles/" + name, kStylesheetStart + elements + kStylesheetEnd);
    return WriteLogWithHref("RazivoFiles/" + name);
  }
  std::string RazivoFile(const std::string& name) const { return m_logFolder + "/RazivoFiles/" + name; }

  // Needs m_dir from the base class, which is built first.
  std::string m_logFolder = m_dir.File("logs of Area 2");
};

TEST_F(StylesheetTest, StylesheetTheLogNamesIsAppliedFromBesideIt) {
  // The first log lies in the fixtures beside its own RazivoFiles, the second in the test's
  // folder. The second has one model without messages, hence the count 0.
  Check({
      {{"log", "report", kRunLog, "--stylesheet"},
       0,
       Is("stylesheet: /srv/models/Area 2/pump.dat Complete 1\n"
          "stylesheet: /srv/models/Area 2/valve.dat Complete 2\n"
          "stylesheet: /srv/jobs/line 7.dat Not Complete 2\n"),
       Nothing()},
      {{"log", "report", WriteLogWithHref("RazivoFiles/RazIvo.xslt"), "--stylesheet"},
       0,
       Is("stylesheet: m Complete 0\n"),
       Nothing()},
  });
}

// The href is judged twice: by its spelling, and by where it leads once links are followed. A
// refusal exits with 2 and prints nothing on stdout.
TEST_F(StylesheetTest, StylesheetOutsideTheLogsFolderIsRefused) {
  // Two ways out whose spelling looks harmless: a linked file and, below, a linked folder that
  // points to the parent of the log's folder.
  fs::create_symlink(m_dir.File("outside.xslt"), RazivoFile("link.xslt"));
  fs::create_directory_symlink(m_dir.path(), m_logFolder + "/up");
  struct Case {
    std::string href;
    std::string reason;
  };
  // Any ".." between slashes is refused, even in the third case, where the path would end up
  // inside again. The backslash form gets the other reason, the one absolute paths and URLs get.
  const std::vector<Case> cases = {
      {"../outside.xslt", "it climbs out with \"..\""},
      {"RazivoFiles/../../outside.xslt", "it climbs out with \"..\""},
      {"RazivoFiles/../RazivoFiles/RazIvo.xslt", "it climbs out with \"..\""},
      {m_dir.File("outside.xslt"), "only a relative path inside the log's folder is followed"},
      {"file://" + m_dir.File("outside.xslt"), "only a relative path inside the log's folder is followed"},
      {"http://example.invalid/RazIvo.xslt", "only a relative path inside the log's folder is followed"},
      {"..\\outside.xslt", "only a relative path inside the log's folder is followed"},
      {"RazivoFiles/link.xslt", "it leads out of the log's folder"},
      {"up/outside.xslt", "it leads out of the log's folder"},
  };
  // The log is written anew for each case just before its run, so one file name is enough. The
  // message must quote the href exactly as the log spells it.
  for (const Case& c : cases) {
    Check({{{"log", "report", WriteLogWithHref(c.href), "--stylesheet"},
            2,
            Nothing(),
            Is("kelmshore log report: the stylesheet \"" + c.href + "\" is refused: " + c.reason + "\n")}});
  }
}

// Nothing to apply is exit code 1, in contrast to 2 for a stylesheet that is refused or fails. The
// message gives the full path that was looked for, not the href.
TEST_F(StylesheetTest, StylesheetThatIsNotThereExitsOne) {
  Check({
      {{"log", "report", WriteLogWithHref("RazivoFiles/Other.xslt"), "--stylesheet"},
       1,
       Nothing(),
       Is("kelmshore log report: the stylesheet \"" + m_logFolder +
          "/RazivoFiles/Other.xslt\" that the log names "
          "does not exist\n")},
      {{"log", "report", WriteLogNaming("type=\"text/css\" href=\"RazivoFiles/RazIvo.xslt\"", "css.xml"),
        "--stylesheet"},
       1,
       Nothing(),
       Has("names no XSL stylesheet")},
      {{"log", "report", kHostileLog, "--stylesheet"}, 1, Nothing(), Has("names no XSL stylesheet")},
  });
}

TEST_F(StylesheetTest, StylesheetMayNotWriteFiles) {
  const std::string written = m_dir.File("written.txt");
  // Written out in full because the root element has to declare the exsl prefix as an extension;
  // otherwise exsl:document would be an ordinary output element and the test would show nothing.
  WriteFileBytes(RazivoFile("writer.xslt"),
                 "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
                 "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
                 "<xsl:template match='/'><exsl:document href='" +
                     written +
                     "' method='text'>x</exsl:document>"
                     "</xsl:template></xsl:stylesheet>");
  Check({{{"log", "report", WriteLogWithHref("RazivoFiles/writer.xslt"), "--stylesheet"},
          2,
          Nothing(),
          Has("kelmshore log report: the stylesheet \"" + RazivoFile("writer.xslt") + "\" failed on ")}});
  // The exit code alone would not show this: the file could have been created before the run
  // failed.
  EXPECT_FALSE(PathExists(written));
}

// document(), xsl:include, xsl:import and entities all open files: each
// must lie inside the log's folder after links and be a regular file, and
// nothing of a file refused may show.
TEST_F(StylesheetTest, EveryFileTheStylesheetOpensMustBeARegularFileInsideTheLogsFolder) {
  // The links and the FIFO lie inside RazivoFiles, so their names alone give no ground for
  // refusal; only following the link or looking at the file type does.
  fs::create_symlink(m_dir.File("secret.xml"), RazivoFile("link.xml"));
  fs::create_directory_symlink(m_dir.path(), RazivoFile("up"));
  // Opening a FIFO for reading normally blocks until someone writes to it, and nobody does here,
  // so a plain open would hang the tool.
  ASSERT_TRUE(MakeFifo(RazivoFile("pipe.xml")));
  // Here it is the XML parser that opens the file, while it expands the entity, and not an XSLT
  // function or element.
  WriteFileBytes(RazivoFile("included.xslt"), "<!DOCTYPE xsl:stylesheet [<!ENTITY secret SYSTEM '" +
                                                  m_dir.File("secret.xml") + "'>]>" + kStylesheetStart +
                                                  "<xsl:template match='/'>&secret;</xsl:template>" + kStylesheetEnd);
  // The expression lands in a double-quoted attribute, so the cases use single quotes for their
  // strings.
  const auto valueOf = [](const std::string& expression) {
    return "<xsl:template match='/'><xsl:value-of select=\"" + expression + "\"/></xsl:template>";
  };
  struct Case {
    const char* what;
    std::string elements;
    std::string refused;  // the file named in the message
    std::string reason;
  };
  // Relative names start from RazivoFiles: "../../secret.xml" goes up to the log's folder and then
  // to m_dir, where secret.xml lies. Absolute names are expected in full in the message, relative
  // ones only by their last part.
  const std::vector<Case> cases = {
      {"document() of an absolute path", valueOf("document('" + m_dir.File("secret.xml") + "')"),
       m_dir.File("secret.xml"), "it lies outside the log's folder"},
      {"document() climbing out", valueOf("document('../../secret.xml')"), "secret.xml",
       "it lies outside the log's folder"},
      {"document() of a file: URL", valueOf("document('file://" + m_dir.File("secret.xml") + "')"),
       m_dir.File("secret.xml"), "it lies outside the log's folder"},
      {"document() of a link inside that leads out", valueOf("document('link.xml')"), "link.xml",
       "it lies outside the log's folder"},
      {"document() through a linked folder", valueOf("document('up/secret.xml')"), "secret.xml",
       "it lies outside the log's folder"},
      {"document() of a file that is no XML", valueOf("document('" + m_dir.File("passwd") + "')"), m_dir.File("passwd"),
       "it lies outside the log's folder"},
      {"document() of a FIFO inside", valueOf("document('pipe.xml')"), "pipe.xml", "it is not a regular file"},
      {"document() of a device", valueOf("document('/dev/zero')"), "/dev/zero", "it lies outside the log's folder"},
      {"xsl:include of an absolute path", "<xsl:include href='" + m_dir.File("outside.xslt") + "'/>",
       m_dir.File("outside.xslt"), "it lies outside the log's folder"},
      {"xsl:import climbing out", "<xsl:import href='../../outside.xslt'/>", "outside.xslt",
       "it lies outside the log's folder"},
      {"an external entity in an included stylesheet", "<xsl:include href='included.xslt'/>", m_dir.File("secret.xml"),
       "it lies outside the log's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's elements replace reader.xslt each time, and the log that names it is rewritten
    // too.
    const ToolResult result = Run({"log", "report", WriteLogWithStylesheet("reader.xslt", c.elements), "--stylesheet"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("kelmshore log report: the stylesheet \"" + RazivoFile("reader.xslt") +
                              "\" may not read \""),
              std::string::npos)
        << result.err;
    // The closing quote follows the name directly, so c.refused must be the end of the path in the
    // message. For a link that is the link's own name, link.xml, not the target's.
    EXPECT_NE(result.err.find(c.refused + "\": " + c.reason + "\n"), std::string::npos) << result.err;
    for (const char* content : {"outside secret", "password line", "read from outside"}) {
      EXPECT_EQ(result.err.find(content), std::string::npos) << result.err;
    }
  }
}

// The counterpart to the refusals: xsl:include and document() must go on working for files beside
// the stylesheet.
TEST_F(StylesheetTest, FilesInsideTheLogsFolderCanBeRead) {
  WriteFileBytes(RazivoFile("data.xml"), "<data>inside data</data>");
  WriteFileBytes(RazivoFile("common.xslt"), std::string(kStylesheetStart) +
                                                "<xsl:template name='common'>included </xsl:template>" +
                                                kStylesheetEnd);
  // document('') is the stylesheet holding the expression, reader.xslt, which has one template of
  // its own; the one from common.xslt is not counted. So the output is "included ", "inside data",
  // a space and "1".
  const std::string log = WriteLogWithStylesheet(
      "reader.xslt",
      "<xsl:include href='common.xslt'/><xsl:template match='/'><xsl:call-template name='common'/>"
      "<xsl:value-of select=\"document('data.xml')\"/><xsl:text> </xsl:text><xsl:value-of "
      "select=\"count(document('')//xsl:template)\"/>"
      "</xsl:template>");
  Check({{{"log", "report", log, "--stylesheet"}, 0, Is("included inside data 1"), Nothing()}});
}

// A file inside that is no XML is read, and document() gives nothing for
// it, as XSLT has it; libxml2's message names the file and the line, but
// never quotes the line.
TEST_F(StylesheetTest, ParseErrorsShowNoTextOfTheFile) {
  // The same line as in the passwd file, but inside the folder, so it is parsed and not refused.
  WriteFileBytes(RazivoFile("notes.txt"), "root:x:0:0:password line:/root:/bin/bash\n");
  const ToolResult result = Run({"log", "report",
                                 WriteLogWithStylesheet("reader.xslt",
                                                        "<xsl:template match='/'>[<xsl:value-of "
                                                        "select=\"document('notes.txt')\"/>]</xsl:template>"),
                                 "--stylesheet"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The brackets show that the template ran to its end and that document() added nothing between
  // them.
  EXPECT_EQ(result.out, "[]");
  EXPECT_NE(result.err.find("notes.txt:1: Start tag expected"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("password line"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kelmshore::test
