/*
 * Retraces the detection of the companion product and records a line of text for each check as it
 * is made. ExplainCompanion goes from the registry store to the first subkey, its two values, the
 * program file and finally the version fields; the first check that settles the matter ends the
 * walk through Conclude. The order of the checks therefore decides which reason is shown.
 */
#include "companion_explanation.h"

#include "output.h"
#include "registry_store.h"

#include <kelmshore/registry/companion.h>
#include <kelmshore/registry/vx_registry.h>

namespace kelmshore::tool {
namespace {

// The registration as the library looks for it, always in the 64-bit view.
constexpr char kRegistrationKey[] = "Software\\Quarnel\\Lindqvart";
constexpr char kProductCode[] = "{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";
constexpr int k64BitView = 1;

std::string ValueStep(const char* name, const CString& data) {
  return std::string(name) + ": " + (data.IsEmpty() ? "missing or empty" : Quoted(data.GetStdString()));
}

// Adds the closing step and sets the generation together, so no exit of ExplainCompanion leaves
// one without the other. The reference is to the caller's local object, which its return statement
// copies out.
CompanionExplanation& Conclude(CompanionExplanation& explanation, std::string step, int generation) {
  explanation.steps.push_back(std::move(step));
  explanation.generation = generation;
  return explanation;
}

}  // namespace

CompanionExplanation ExplainCompanion() {
  CompanionExplanation explanation;
  VX_Registry registry;
  const std::string key = std::string("HKEY_LOCAL_MACHINE\\") + kRegistrationKey + " (64-bit view)";

  const StoreReport store = InspectStore();
  explanation.steps.push_back("registry store " + Quoted(store.folder) +
                              (store.fromEnvironment ? " (from KELMSHORE_REGISTRY_DIR)" : " (the default)") + ", " +
                              std::to_string(store.files.size()) + " file" + (store.files.size() == 1 ? "" : "s"));
  // Index 0 asks for the first subkey; an empty name covers both a missing key and one without
  // subkeys, hence the joint wording below.
  const CString installation = registry.EnumReg(kRegistrationKey, 0, k64BitView);
  if (installation.IsEmpty()) {
    return Conclude(explanation, "key " + key + ": missing or without subkeys: not installed", 0);
  }
  explanation.steps.push_back("key " + key + ": first subkey " + Quoted(installation.GetStdString()));
  if (installation.CompareNoCase(kProductCode) != 0) {
    return Conclude(explanation,
                    std::string("first subkey is not the product code ") + kProductCode +
                        " (only the first is looked at): not installed",
                    0);
  }
  explanation.steps.push_back(std::string("first subkey is the product code ") + kProductCode);
  const std::string source = FileThatWritesKey(std::string(kRegistrationKey) + "\\" + installation.GetStdString());
  if (!source.empty()) explanation.steps.push_back("the registration comes from " + Quoted(source));

  // Built from the subkey's name as stored, which may differ from kProductCode in case.
  const CString installationKey = CString(kRegistrationKey) + "\\" + installation;
  const CString applicationPath = registry.GetRegPath(installationKey, "ApplicationPath", k64BitView);
  const CString version = registry.GetRegPath(installationKey, "Version", k64BitView);
  explanation.steps.push_back(ValueStep("ApplicationPath", applicationPath));
  // The array starts without values and relies on GetVersionFromString to fill all four. They are
  // shown before the file check, so the version is seen even when the file ends the walk.
  int fields[4];
  GetVersionFromString(version, fields);
  explanation.steps.push_back(ValueStep("Version", version) + ", fields " + std::to_string(fields[0]) + " " +
                              std::to_string(fields[1]) + " " + std::to_string(fields[2]) + " " +
                              std::to_string(fields[3]));

  if (registry.CheckFileExists(applicationPath) == 0) {
    return Conclude(explanation,
                    "program file cannot be opened (none named, missing, a folder or unreadable): not installed", 0);
  }
  explanation.steps.push_back("program file can be opened");

  const std::string major = "major " + std::to_string(fields[0]);
  // The major version is only a lower bound; after it the minor decides alone. 10.6 gives 1, 11.9
  // gives 2, 11.2 gives 0 because 2 is below 5, and 9.9 stops here at 0.
  if (fields[0] < 10) return Conclude(explanation, major + " is below 10: no generation", 0);
  const std::string minor = major + " is 10 or more, minor " + std::to_string(fields[1]);
  if (fields[1] >= 9) return Conclude(explanation, minor + " is 9 or more: generation 2", 2);
  if (fields[1] >= 5) return Conclude(explanation, minor + " is from 5 to 8: generation 1", 1);
  return Conclude(explanation, minor + " is below 5: no generation", 0);
}

}  // namespace kelmshore::tool
