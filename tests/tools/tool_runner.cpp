/*
 * Starts a program with its standard streams tied to files, waits for it, and builds the fixture's
 * runs of the kelmshore tool on top of that. Check calls Run for each case; Run puts the
 * environment together from environ and m_env and hands over to RunProgram. Output goes through
 * files, not pipes, so a program that prints a lot cannot stall while its parent only waits. Runs
 * of one fixture share two output files and must therefore follow one another.
 */
#include "tools/tool_runner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kelmshore::test {
namespace {

// Variables that would point the tool at the user's real folders or change
// how it reads text.
const char* const kReplacedVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "KELMSHORE_REGISTRY_DIR", "HOME", "LC_ALL",
                                          "LC_CTYPE",      "LANG"};

// The "=" belongs to the comparison: "LANG=C" matches, "LANGUAGE=en" does not.
bool IsReplaced(const std::string& entry) {
  for (const char* name : kReplacedVariables) {
    const std::string prefix = std::string(name) + "=";
    if (entry.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string Describe(const Expected& expected) {
  return expected.kind == Expected::Exactly ? "exactly \"" + expected.text + "\"" : "\"" + expected.text + "\"";
}

bool Matches(const Expected& expected, const std::string& actual) {
  if (expected.kind == Expected::Exactly) return actual == expected.text;
  return actual.find(expected.text) != std::string::npos;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string line = "kelmshore";
  for (const std::string& arg : args) line += " '" + arg + "'";
  return line;
}

}  // namespace

// Returns the exit code, or -1 if the program could not start, ran out of time or was ended by a
// signal. The first two also fail the test.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outFile, const std::string& errFile, int timeoutSeconds,
               const std::string& inputFile) {
  // posix_spawn takes pointers to writable strings, so the arguments and environment are copied.
  // The pointers lead into these copies, which must not change before the spawn.
  std::vector<std::string> argvStrings = argv;
  std::vector<char*> argvPointers;
  for (std::string& arg : argvStrings) argvPointers.push_back(arg.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> environmentStrings = environment;
  std::vector<char*> envp;
  for (std::string& entry : environmentStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // With a time limit the child leads its own process group, so that kill(-child) also reaches
  // processes it has started. Without one it stays in the caller's group and is waited for without
  // end.
  if (timeoutSeconds > 0) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argvPointers[0], &actions, &attributes, argvPointers.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return -1;
  }

  int status = 0;
  if (timeoutSeconds > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // With WNOHANG, 0 means still running; any other result ends the loop.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << argv[0] << " did not finish within " << timeoutSeconds << " s";
        ::kill(-child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else if (::waitpid(child, &status, 0) != child) {
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ToolTest::ToolTest() {
  std::filesystem::create_directories(m_registryDir);
  // These replace the variables that Run drops. LC_ALL outranks LC_CTYPE and LANG, so those two
  // need no value.
  m_env = {{"XDG_DATA_HOME", m_dataHome},
           {"XDG_DATA_DIRS", m_dir.File("shared")},
           {"KELMSHORE_REGISTRY_DIR", m_registryDir},
           {"HOME", m_dir.File("home")},
           {"LC_ALL", "C"}};
}

ToolResult ToolTest::Run(const std::vector<std::string>& args) const {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Old values are left out before the new ones are added, as a name listed twice could resolve
    // to either.
    if (!IsReplaced(*entry)) environment.emplace_back(*entry);
  }
  for (const auto& [name, value] : m_env) environment.push_back(name + "=" + value);

  std::vector<std::string> argv = {KELMSHORE_TOOL_FILE};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string outFile = m_dir.File("tool.out");
  const std::string errFile = m_dir.File("tool.err");
  ToolResult result;
  result.exitCode = RunProgram(argv, environment, outFile, errFile, kRunTimeoutSeconds, m_stdin);
  result.out = ReadFileBytes(outFile);
  result.err = ReadFileBytes(errFile);
  // Removed so that a later run cannot read this one's output.
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

// The checks are non-fatal, so one failed case does not hide the next; the trace names the command
// line.
void ToolTest::Check(const std::vector<ToolCase>& cases) const {
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const ToolResult result = Run(c.args);
    EXPECT_EQ(result.exitCode, c.exitCode) << "stderr: " << result.err;
    EXPECT_TRUE(Matches(c.out, result.out)) << "stdout: \"" << result.out << "\"\nexpected " << Describe(c.out);
    EXPECT_TRUE(Matches(c.err, result.err)) << "stderr: \"" << result.err << "\"\nexpected " << Describe(c.err);
  }
}

void ToolTest::AddRegistryFile(const std::string& name, const std::string& body) const {
  // Supplies the header and the blank line after it, so the body holds only what follows.
  WriteFileBytes(m_registryDir + "/" + name, "Windows Registry Editor Version 5.00\r\n\r\n" + body);
}

}  // namespace kelmshore::test
