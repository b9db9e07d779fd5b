// Runs the real kelmshore binary with folders of the test's own, and checks
// its output against a table of cases.
#pragma once

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kelmshore::test {

struct ToolResult {
  int exitCode = -1;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// What a stream must hold: exactly a text, or a text somewhere in it.
struct Expected {
  enum Kind { Exactly, Containing } kind;
  std::string text;
};
inline Expected Is(std::string text) { return {Expected::Exactly, std::move(text)}; }
inline Expected Has(std::string text) { return {Expected::Containing, std::move(text)}; }
inline Expected Nothing() { return Is(""); }

struct ToolCase {
  std::vector<std::string> args;
  int exitCode;
  Expected out;
  Expected err;
};

// Runs a program (looked up on PATH when the name has no slash) with stdin
// from inputFile and stdout and stderr into files. With a timeout the
// program runs in a process group of its own, killed whole when it is up.
// The exit code, or -1 when it did not exit normally or could not start.
int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outFile, const std::string& errFile, int timeoutSeconds = 0,
               const std::string& inputFile = "/dev/null");

// A temporary home for the tool: its application data, program data and
// registry store live in it, and none of the caller's variables that choose
// folders reach the tool.
class ToolTest : public ::testing::Test {
 protected:
  ToolTest();

  // Each run is killed, and fails the test, after kRunTimeoutSeconds: a tool
  // that blocks must not hang the suite.
  ToolResult Run(const std::vector<std::string>& args) const;
  static constexpr int kRunTimeoutSeconds = 60;
  // Runs every case in order and checks its exit code and output.
  void Check(const std::vector<ToolCase>& cases) const;

  // Writes a version 5 export (header added) into the registry store.
  void AddRegistryFile(const std::string& name, const std::string& body) const;

  std::string ProductFolder() const { return m_dataHome + "/Quarnel/Veltrane Meridan v12/"; }
  std::string ListFile(const char* name = "veltranex.mru") const { return ProductFolder() + name; }

  TempDir m_dir;
  std::string m_dataHome = m_dir.File("data");
  std::string m_registryDir = m_dir.File("registry");
  std::map<std::string, std::string> m_env;  // set for the tool on top of the test's own
  std::string m_stdin = "/dev/null";         // the file the tool reads as standard input
};

}  // namespace kelmshore::test
