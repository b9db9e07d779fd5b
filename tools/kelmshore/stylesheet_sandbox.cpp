#include "stylesheet_sandbox.h"

#include "output.h"

#include <libxml/catalog.h>
#include <libxml/globals.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kelmshore::tool {
namespace {

namespace fs = std::filesystem;

constexpr char kOutside[] = "it lies outside the log's folder";
constexpr char kNotRegular[] = "it is not a regular file";

// libxml2 and libxslt call back without a context of ours.
thread_local StylesheetSandbox* t_active = nullptr;

// The path a URI names, as libxml2's own file opener reads it; nothing for
// a URI of another scheme.
std::optional<std::string> LocalPath(const std::string& uri) {
  for (const char* prefix : {"file://localhost/", "file:///", "file:/"}) {
    const std::string start(prefix);
    if (uri.compare(0, start.size(), start) == 0) return uri.substr(start.size() - 1);
  }
  const std::size_t colon = uri.find(':');
  const bool schemed = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(uri[0])) &&
                       std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                         return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                       });
  if (schemed) return std::nullopt;
  return uri;
}

// URIs built from a base may come percent-escaped; libxml2 tries the
// escaped spelling first, then the plain one.
std::string ExistingSpelling(const std::string& path) {
  struct stat status;
  if (path.find('%') == std::string::npos || ::lstat(path.c_str(), &status) == 0) return path;
  char* plain = xmlURIUnescapeString(path.c_str(), 0, nullptr);
  if (plain == nullptr) return path;
  std::string result(plain);
  xmlFree(plain);
  return result;
}

xmlParserInputBufferPtr SandboxedInput(const char* uri, xmlCharEncoding encoding) {
  if (t_active == nullptr || uri == nullptr) return nullptr;
  const int fd = t_active->Open(uri);
  if (fd < 0) return nullptr;
  xmlParserInputBufferPtr input = xmlParserInputBufferCreateFd(fd, encoding);  // closes fd when freed
  if (input == nullptr) ::close(fd);
  return input;
}

// libxslt's own check before document(), xsl:include and xsl:import: the
// same rule, so that a refusal is told before anything is opened.
int CheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* path) {
  if (t_active == nullptr || path == nullptr) return 0;
  const std::string spelled = ExistingSpelling(path);
  if (const auto reason = t_active->RefusalOf(spelled)) {
    t_active->Refuse(spelled, *reason);
    return 0;
  }
  return 1;
}

void GenericMessage(void* context, const char* format, ...) {
  auto* sandbox = static_cast<StylesheetSandbox*>(context);
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
    sandbox->AddDiagnostic(text);
  }
  va_end(again);
}

// The file, line and message; never the quoted source line that libxml2's
// default handler adds, which could show a file's content.
void StructuredMessage(void* context, xmlErrorPtr error) {
  if (error == nullptr) return;
  std::string text;
  if (error->file != nullptr) text = std::string(error->file) + ":" + std::to_string(error->line) + ": ";
  if (error->level == XML_ERR_WARNING) text += "warning: ";
  text += error->message != nullptr ? error->message : "error\n";
  if (text.back() != '\n') text += '\n';
  static_cast<StylesheetSandbox*>(context)->AddDiagnostic(text);
}

}  // namespace

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  auto inner = path.begin();
  for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
    if (outer->empty()) continue;  // the trailing separator of "dir/"
    if (inner == path.end() || *inner != *outer) return false;
  }
  return true;
}

struct StylesheetSandbox::Saved {
  StylesheetSandbox* active;
  xmlParserInputBufferCreateFilenameFunc input;
  xmlGenericErrorFunc xmlGeneric;
  void* xmlGenericContext;
  xmlStructuredErrorFunc xmlStructured;
  void* xmlStructuredContext;
  xmlGenericErrorFunc xsltGeneric;
  void* xsltGenericContext;
  xsltSecurityPrefsPtr defaultPrefs;
  xmlCatalogAllow catalogs;
};

StylesheetSandbox::StylesheetSandbox(const fs::path& folder) {
  std::error_code error;
  m_folder = fs::canonical(folder, error);
  m_prefs = xsltNewSecurityPrefs();
  m_ready = !error && m_prefs != nullptr;
  for (const xsltSecurityOption option : {XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK,
                                          XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY}) {
    if (m_ready && xsltSetSecurityPrefs(m_prefs, option, xsltSecurityForbid) != 0) m_ready = false;
  }
  if (m_ready && xsltSetSecurityPrefs(m_prefs, XSLT_SECPREF_READ_FILE, CheckRead) != 0) m_ready = false;

  m_saved.reset(new Saved{t_active, nullptr, xmlGenericError, xmlGenericErrorContext, xmlStructuredError,
                          xmlStructuredErrorContext, xsltGenericError, xsltGenericErrorContext,
                          xsltGetDefaultSecurityPrefs(), xmlCatalogGetDefaults()});
  t_active = this;
  m_saved->input = xmlParserInputBufferCreateFilenameDefault(SandboxedInput);
  xmlSetGenericErrorFunc(this, GenericMessage);
  xmlSetStructuredErrorFunc(this, StructuredMessage);
  xsltSetGenericErrorFunc(this, GenericMessage);
  // The system's catalogs lie outside the folder, and so does all they map to.
  xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
  // Imports and includes are checked against the default preferences
  // while a stylesheet is parsed.
  if (m_ready) xsltSetDefaultSecurityPrefs(m_prefs);
}

StylesheetSandbox::~StylesheetSandbox() {
  xmlCatalogSetDefaults(m_saved->catalogs);
  xsltSetDefaultSecurityPrefs(m_saved->defaultPrefs);
  xsltSetGenericErrorFunc(m_saved->xsltGenericContext, m_saved->xsltGeneric);
  xmlSetStructuredErrorFunc(m_saved->xmlStructuredContext, m_saved->xmlStructured);
  xmlSetGenericErrorFunc(m_saved->xmlGenericContext, m_saved->xmlGeneric);
  xmlParserInputBufferCreateFilenameDefault(m_saved->input);
  t_active = m_saved->active;
  if (m_prefs != nullptr) xsltFreeSecurityPrefs(m_prefs);
}

std::optional<std::string> StylesheetSandbox::RefusalOf(const std::string& path) const {
  if (!m_ready) return std::string("the restrictions could not be set up");
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  const fs::path resolved = error ? fs::path() : fs::weakly_canonical(absolute, error);
  if (error || !IsInsideFolder(resolved, m_folder)) return std::string(kOutside);
  const fs::file_status status = fs::status(resolved, error);
  // A file that is missing or cannot be looked at fails to open, as usual.
  if (error || status.type() == fs::file_type::regular) return std::nullopt;
  return std::string(kNotRegular);
}

void StylesheetSandbox::Refuse(const std::string& path, const std::string& reason) {
  const std::string refusal = Quoted(path) + ": " + reason;
  if (std::find(m_refusals.begin(), m_refusals.end(), refusal) == m_refusals.end()) m_refusals.push_back(refusal);
}

int StylesheetSandbox::Open(const std::string& uri) {
  const auto local = LocalPath(uri);
  if (!local) {
    Refuse(uri, "it is not a local file");
    return -1;
  }
  const std::string path = ExistingSpelling(*local);
  if (const auto reason = RefusalOf(path)) {
    Refuse(path, *reason);
    return -1;
  }
  // Never waits: a FIFO put in place since the check opens at once, and is
  // refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    Refuse(path, kNotRegular);
    return -1;
  }
  // What was opened is checked once more, in case a link was swapped in.
  std::error_code error;
  const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (!error && !IsInsideFolder(opened, m_folder)) {
    ::close(fd);
    Refuse(path, kOutside);
    return -1;
  }
  return fd;
}

}  // namespace kelmshore::tool
