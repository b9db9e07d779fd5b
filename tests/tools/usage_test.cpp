// The command line itself: help, usage errors, and the product folders.
#include "tools/tool_runner.h"

namespace kelmshore::test {
namespace {

using UsageTest = ToolTest;

// Feeds tables of command lines to the fixture's Check, which runs the rows in order and compares
// exit code, standard output and standard error with each row. Answers and help go to standard
// output with exit 0, usage errors to standard error with exit 2, and exit 1 reports a negative or
// partial result. The rows of one table share the fixture's folders, so what one row records is
// there for the next.
TEST_F(UsageTest, EveryCommandHasHelpOnStdout) {
  // Has looks for a fragment, so help may grow around it, while Nothing demands that standard
  // error stays empty. In the mru check row help wins even though the path before it already makes
  // a complete command.
  Check({
      {{"--help"}, 0, Has("usage: kelmshore COMMAND"), Nothing()},
      {{"help"}, 0, Has("  mru check "), Nothing()},
      {{"--version"}, 0, Has("kelmshore 1."), Nothing()},
      {{"paths", "--help"}, 0, Has("usage: kelmshore paths [--json]\n"), Nothing()},
      {{"mru", "--help"}, 0, Has("  kelmshore mru add PATH [--checked] [--companion] [--max N]\n"), Nothing()},
      {{"mru", "list", "--help"}, 0, Has("usage: kelmshore mru list [--companion] [--max N] [--json]\n"), Nothing()},
      {{"mru", "add", "-h"}, 0, Has("usage: kelmshore mru add PATH"), Nothing()},
      {{"mru", "remove", "--help"}, 0, Has("usage: kelmshore mru remove PATH"), Nothing()},
      {{"mru", "check", "/m/a.dat", "--help"}, 0, Has("usage: kelmshore mru check PATH"), Nothing()},
      {{"reg", "--help"}, 0, Has("  kelmshore reg query KEY [VALUE] [--view 32|64] [--json]\n"), Nothing()},
      {{"reg", "query", "--help"}, 0, Has("--view 32|64"), Nothing()},
      {{"reg", "enum", "--help"}, 0, Has("usage: kelmshore reg enum KEY"), Nothing()},
      {{"companion", "--help"}, 0, Has("usage: kelmshore companion [--explain] [--json]\n"), Nothing()},
  });
}

TEST_F(UsageTest, UsageErrorsExitTwoAndSayWhatIsWrong) {
  // Only the bare command is compared whole, which pins the two-line form of message and hint. A
  // repeated --max is refused, not settled by letting 5 or 6 win.
  Check({
      {{}, 2, Nothing(), Is("kelmshore: a command is needed\nTry 'kelmshore --help'.\n")},
      {{"frobnicate"}, 2, Nothing(), Has("kelmshore: unknown command \"frobnicate\"")},
      {{"mru"}, 2, Nothing(), Has("kelmshore mru: a subcommand is needed: list, add, remove, check")},
      {{"mru", "sort"}, 2, Nothing(), Has("unknown subcommand \"sort\"")},
      {{"mru", "list", "--bogus"},
       2,
       Nothing(),
       Has("kelmshore mru list: unknown option '--bogus'\nTry 'kelmshore mru list --help'.")},
      {{"mru", "list", "extra"}, 2, Nothing(), Has("unexpected argument 'extra'")},
      {{"mru", "list", "--max"}, 2, Nothing(), Has("option '--max' needs a value (N)")},
      {{"mru", "list", "--companion=yes"}, 2, Nothing(), Has("option '--companion' takes no value")},
      {{"mru", "list", "--max", "5", "--max", "6"}, 2, Nothing(), Has("option '--max' given twice")},
      {{"mru", "add"}, 2, Nothing(), Has("kelmshore mru add: expects PATH")},
      {{"mru", "add", "/a", "/b"}, 2, Nothing(), Has("unexpected argument '/b'")},
      {{"reg", "query"}, 2, Nothing(), Has("expects KEY [VALUE]")},
      {{"reg", "query", "Software", "A", "B"}, 2, Nothing(), Has("unexpected argument 'B'")},
      {{"paths", "now"}, 2, Nothing(), Has("kelmshore paths: unexpected argument 'now'")},
      {{"companion", "--why"}, 2, Nothing(), Has("unknown option '--why'")},
  });
}

TEST_F(UsageTest, OperandsAfterDoubleDashMayStartWithADash) {
  // The second row would exit 0 with help if --help were still read as an option. As a path it is
  // looked up in a list that holds just -odd.dat from the first row, hence exit 1.
  Check({
      {{"mru", "add", "--", "-odd.dat"}, 0, Has("recorded \"-odd.dat\""), Nothing()},
      {{"mru", "check", "--", "--help"}, 1, Is("not in the list\n"), Nothing()},
  });
}

TEST_F(UsageTest, PathsNamesTheThreeFolders) {
  // The output is compared whole, so the padding after each label and the closing slashes count
  // too.
  Check({{{"paths"},
          0,
          Is("application data  " + m_dataHome +
             "/Quarnel/Veltrane Meridan v12/\n"
             "program data      " +
             m_dir.File("shared") +
             "/Quarnel/Veltrane Meridan v12/\n"
             "shared documents  /home/Shared/Quarnel/Veltrane Meridan v12/\n"),
          Nothing()}});
  EXPECT_FALSE(PathExists(m_dataHome)) << "paths creates nothing";
}

TEST_F(UsageTest, AFolderThatCannotBeNamedIsLeftOutWithExitOne) {
  // Must be set before Check starts the tool. The folder path is 251 characters with its slash,
  // and the product folders add 30 more.
  m_env["XDG_DATA_HOME"] = "/" + std::string(250, 'd');
  // One missing folder does not stop the others from being printed. The error code is matched only
  // as far as 0x, so its digits are left open.
  Check({{{"paths"},
          1,
          Has("program data      "),
          Has("kelmshore paths: the application data folder cannot be found (0x")}});
}

}  // namespace
}  // namespace kelmshore::test
