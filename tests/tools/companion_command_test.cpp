// kelmshore companion: the generation, and the explanation of it, which
// retraces the library's steps and must come to the library's answer.
#include "tools/tool_runner.h"

#include <kelmshore/registry/companion.h>

#include <filesystem>

namespace kelmshore::test {
namespace {

constexpr char kProductCode[] = "{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";

// Writes registrations as .reg files into the test's registry folder, so that the library, called
// in this process, and the tool can be asked about the same store.
class CompanionCommandTest : public ToolTest {
 protected:
  std::string ProgramFile() const { return m_dir.File("lindqvart"); }

  // The registration an installer would drop: the subkey, then its values.
  void Register(const std::string& subkey, const std::string& values) const {
    AddRegistryFile("50-lindqvart.reg",
                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Lindqvart\\" + subkey + "]\r\n" + values);
  }
  // A second file, so that the loop below can take this registration away without touching the
  // first one.
  void RegisterBeside(const std::string& subkey, const std::string& values) const {
    AddRegistryFile("60-beside.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Lindqvart\\" + subkey + "]\r\n" + values);
  }
  std::string Values(const std::string& applicationPath, const std::string& version) const {
    return "\"ApplicationPath\"=\"" + applicationPath + "\"\r\n\"Version\"=\"" + version + "\"\r\n";
  }

  // The library's own answer for the store as it stands.
  int LibraryGeneration() const {
    ScopedEnv store("KELMSHORE_REGISTRY_DIR", m_registryDir);
    return GetInstalledLindqvartGen();
  }
};

// One registration and what must come of it; generation also fixes the exit code, 0 when it is
// above 0 and 1 when it is 0.
struct Registration {
  const char* what;
  std::string subkey;
  bool programFile;  // ApplicationPath names the program file (else a missing one)
  std::string version;
  int generation;
  // The text that must stand right before the generation's own line; it may be just the end of the
  // step.
  const char* lastStep;
  bool productCodeBeside = false;  // the product code's subkey is registered too
};

TEST_F(CompanionCommandTest, ExplanationAgreesWithTheLibraryForEveryKindOfRegistration) {
  WriteFileBytes(ProgramFile(), "program");
  const std::string lower = "{3e8b5a60-2f1d-4c97-b6e4-91d0c7a2f358}";
  // A major of 10 or more is needed, then the minor decides: 9 up gives 2, 5 to 8 gives 1, less
  // gives 0. The row 10.12 shows that fields compare as numbers, since as text 12 would come
  // before 9; 10 without a dot is read as minor 10.
  const std::vector<Registration> registrations = {
      {"10.9", kProductCode, true, "10.9.0.1200", 2, "minor 9 is 9 or more: generation 2"},
      {"10.12", kProductCode, true, "10.12", 2, "minor 12 is 9 or more: generation 2"},
      {"10.8", kProductCode, true, "10.8", 1, "minor 8 is from 5 to 8: generation 1"},
      {"10.5, code in lower case", lower, true, "10.5", 1, "generation 1"},
      {"10.4", kProductCode, true, "10.4", 0, "minor 4 is below 5: no generation"},
      {"9.9", kProductCode, true, "9.9", 0, "major 9 is below 10: no generation"},
      {"11.2", kProductCode, true, "11.2", 0, "major 11 is 10 or more, minor 2 is below 5: no generation"},
      {"10 without a dot", kProductCode, true, "10", 2, "minor 10 is 9 or more: generation 2"},
      {"no version", kProductCode, true, "", 0, "major 0 is below 10: no generation"},
      {"program file missing", kProductCode, false, "10.9", 0,
       "program file cannot be opened (none named, missing, a folder or unreadable): not installed"},
      // Sorts before the product code, which is registered beside it.
      {"another first subkey", "{00000000-0000-0000-0000-000000000000}", true, "10.9", 0,
       "(only the first is looked at): not installed", true},
  };
  for (const Registration& r : registrations) {
    SCOPED_TRACE(r.what);
    const std::string values = Values(r.programFile ? ProgramFile() : m_dir.File("missing"), r.version);
    Register(r.subkey, values);
    // The rows share one folder, so a registration left beside by an earlier row goes first;
    // remove does nothing when there is none.
    std::filesystem::remove(m_registryDir + "/60-beside.reg");
    if (r.productCodeBeside) RegisterBeside(kProductCode, values);
    // The library is checked first: a wrong expectation in the table ends the test here rather
    // than being blamed on the tool.
    ASSERT_EQ(LibraryGeneration(), r.generation);
    const std::string answer = std::to_string(r.generation) + "\n";
    Check({
        {{"companion"}, r.generation > 0 ? 0 : 1, Is(answer), Nothing()},
        {{"companion", "--explain"}, r.generation > 0 ? 0 : 1, Has(std::string(r.lastStep) + "\n" + answer), Nothing()},
    });
  }
}

TEST_F(CompanionCommandTest, NoRegistrationAtAll) {
  ASSERT_EQ(LibraryGeneration(), 0);
  Check({{{"companion", "--explain"},
          1,
          Is("registry store \"" + m_registryDir +
             "\" (from KELMSHORE_REGISTRY_DIR), 0 files\n"
             "key HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Lindqvart (64-bit view): "
             "missing or without subkeys: not installed\n0\n"),
          Nothing()}});
}

TEST_F(CompanionCommandTest, ExplanationShowsEveryStep) {
  WriteFileBytes(ProgramFile(), "program");
  Register(kProductCode, Values(ProgramFile(), "10.09.00.12"));
  // A later file that only touches another key does not take the registration over.
  AddRegistryFile("90-other.reg", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quarnel\\Other]\r\n");
  Check({{{"companion", "--explain"},
          0,
          Is("registry store \"" + m_registryDir +
             "\" (from KELMSHORE_REGISTRY_DIR), 2 files\n"
             "key HKEY_LOCAL_MACHINE\\Software\\Quarnel\\Lindqvart (64-bit view): first subkey \"" +
             std::string(kProductCode) +
             "\"\n"
             "first subkey is the product code " +
             kProductCode +
             "\n"
             "the registration comes from \"" +
             m_registryDir +
             "/50-lindqvart.reg\"\n"
             "ApplicationPath: \"" +
             ProgramFile() +
             "\"\n"
             "Version: \"10.09.00.12\", fields 10 9 0 12\n"
             "program file can be opened\n"
             "major 10 is 10 or more, minor 9 is 9 or more: generation 2\n"
             "2\n"),
          Nothing()}});
}

// The folder exists and version 10.9 alone would give 2, so the answer 0 can come only from
// refusing a folder as the program.
TEST_F(CompanionCommandTest, AFolderIsNoProgramFile) {
  Register(kProductCode, Values(m_dir.path(), "10.9"));
  Check({{{"companion", "--explain"}, 1, Has("ApplicationPath: \"" + m_dir.path() + "\"\n"), Nothing()},
         {{"companion"}, 1, Is("0\n"), Nothing()}});
}

}  // namespace
}  // namespace kelmshore::test
