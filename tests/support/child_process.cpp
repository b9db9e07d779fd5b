/*
 * Lets the test program run one of its own functions as a child program. Static
 * ChildEntryRegistration objects fill a table of names before main, and RunChildEntryIfAsked looks
 * up the name given after --kelmshore-child.
 */
#include "support/child_process.h"

#include <kelmshore/platform/exceptions.h>

#include <cstdio>
#include <map>

namespace kelmshore::test {
namespace {

// Built on first use: registrations in other source files may run before this file's own statics
// exist.
std::map<std::string, ChildEntry>& Entries() {
  static std::map<std::string, ChildEntry> entries;
  return entries;
}

}  // namespace

ChildEntryRegistration::ChildEntryRegistration(const char* name, ChildEntry entry) { Entries()[name] = entry; }

ChildEntry detail::FindChildEntry(const std::string& name) {
  const auto found = Entries().find(name);
  return found == Entries().end() ? nullptr : found->second;
}

// "--kelmshore-child copy a b" calls the entry copy with {"a", "b"}. An unknown name gives 127, a
// CException 125.
int RunChildEntryIfAsked(int argc, char** argv) {
  if (argc < 3 || std::string(argv[1]) != "--kelmshore-child") return -1;
  const ChildEntry entry = detail::FindChildEntry(argv[2]);
  if (entry == nullptr) {
    std::fprintf(stderr, "no child entry %s\n", argv[2]);
    return 127;
  }
  try {
    return entry(ChildArguments(argv + 3, argv + argc));
  } catch (CException* e) {
    // Said here, or the parent would see only the runtime's abort.
    char message[512];
    e->GetErrorMessage(message, sizeof message);
    std::fprintf(stderr, "child entry %s: %s\n", argv[2], message);
    e->Delete();
    return 125;
  }
}

}  // namespace kelmshore::test
