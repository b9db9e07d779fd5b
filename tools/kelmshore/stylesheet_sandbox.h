// What the stylesheet step may open: a stylesheet comes from beside a log,
// so every file it reaches (its includes and imports, document(), entities
// and DTDs) must be a regular file inside the log's folder, links
// resolved. Nothing else is opened, and libxml2's and libxslt's messages
// are kept here, without the source lines libxml2 would quote.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _xsltSecurityPrefs;

namespace kelmshore::tool {

// True when path, both already resolved, lies in folder or below it.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Installed for the lifetime of the object, on the calling thread's
// libxml2 and libxslt: one sandbox at a time.
class StylesheetSandbox {
 public:
  explicit StylesheetSandbox(const std::filesystem::path& folder);
  ~StylesheetSandbox();
  StylesheetSandbox(const StylesheetSandbox&) = delete;
  StylesheetSandbox& operator=(const StylesheetSandbox&) = delete;

  // False when the folder or the restrictions could not be set up.
  bool Ready() const { return m_ready; }
  // For the transform context: network, writes and reads outside forbidden.
  _xsltSecurityPrefs* Prefs() const { return m_prefs; }

  // Every file refused, as "\"PATH\": reason", in the order of refusal.
  const std::vector<std::string>& Refusals() const { return m_refusals; }
  // libxml2's and libxslt's messages, as they came.
  const std::string& Diagnostics() const { return m_diagnostics; }

  // Why path may not be read; nothing when it may (or is missing inside).
  std::optional<std::string> RefusalOf(const std::string& path) const;
  // Records that path was refused.
  void Refuse(const std::string& path, const std::string& reason);
  // Opens the file a URI names, when allowed: an open file descriptor, or -1.
  int Open(const std::string& uri);
  void AddDiagnostic(const std::string& text) { m_diagnostics += text; }

 private:
  struct Saved;

  std::filesystem::path m_folder;  // resolved
  bool m_ready = false;
  _xsltSecurityPrefs* m_prefs = nullptr;
  std::vector<std::string> m_refusals;
  std::string m_diagnostics;
  std::unique_ptr<Saved> m_saved;  // what the sandbox stands in for
};

}  // namespace kelmshore::tool
