/*
 * Applies the XSL stylesheet that an XML log names in its own xml-stylesheet instruction.
 * TransformWithNamedStylesheet parses the log, takes the href from the instruction, has
 * ResolveStylesheetHref check that it stays in the log's folder, and runs Transform under a
 * StylesheetSandbox for that folder. Each step that fails ends the run with an outcome holding an
 * exit code and a problem text. The sandbox must outlive the transform, since its refusals and
 * diagnostics are read afterwards and can replace the result.
 */
#include "stylesheet.h"

#include "command.h"
#include "output.h"
#include "stylesheet_sandbox.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <system_error>

namespace kelmshore::tool {
namespace {

namespace fs = std::filesystem;

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct StylesheetFree {
  void operator()(xsltStylesheet* stylesheet) const { xsltFreeStylesheet(stylesheet); }
};
struct ContextFree {
  void operator()(xsltTransformContext* context) const { xsltFreeTransformContext(context); }
};
struct BufferFree {
  void operator()(xmlChar* buffer) const { xmlFree(buffer); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// Never from the network; entities are left as they are.
Document ReadDocument(const fs::path& path) { return Document(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET)); }

// The value of a pseudo-attribute of an xml-stylesheet instruction.
std::optional<std::string> PseudoAttribute(const std::string& data, const std::string& name) {
  std::size_t at = 0;
  while ((at = data.find(name, at)) != std::string::npos) {
    // The name must start the data or follow white space, and "=" must come next, so a search for
    // "href" passes over "xhref=" and "hrefx=".
    const bool starts = at == 0 || data[at - 1] == ' ' || data[at - 1] == '\t' || data[at - 1] == '\n' ||
                        data[at - 1] == '\r';
    std::size_t next = data.find_first_not_of(" \t\r\n", at + name.size());
    // Moved on before the checks, so that each "continue" searches behind this hit and the loop
    // comes to an end.
    at += name.size();
    if (!starts || next == std::string::npos || data[next] != '=') continue;
    next = data.find_first_not_of(" \t\r\n", next + 1);
    if (next == std::string::npos || (data[next] != '"' && data[next] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may occur inside.
    // In type="text/xsl" href="a.xsl" the quotes for href are at 21 and 27, which gives the five
    // characters of a.xsl.
    const std::size_t end = data.find(data[next], next + 1);
    if (end == std::string::npos) return std::nullopt;
    return data.substr(next + 1, end - next - 1);
  }
  return std::nullopt;
}

// The href of the document's first xml-stylesheet instruction for XSL.
std::optional<std::string> StylesheetHref(const xmlDoc& document) {
  // Walks the document's top-level nodes, which are the siblings of the root element; instructions
  // inside the root are not looked at.
  for (const xmlNode* node = document.children; node != nullptr; node = node->next) {
    if (node->type != XML_PI_NODE || xmlStrcmp(node->name, BAD_CAST "xml-stylesheet") != 0) continue;
    const std::string data = node->content != nullptr ? reinterpret_cast<const char*>(node->content) : "";
    const auto type = PseudoAttribute(data, "type");
    // An instruction of another type, such as text/css, or one without a type is passed over, and
    // the search goes on to the next.
    if (!type || (*type != "text/xsl" && *type != "application/xslt+xml")) continue;
    if (auto href = PseudoAttribute(data, "href")) return href;
  }
  return std::nullopt;
}

StylesheetOutcome Failed(ExitCode code, std::string problem) { return {code, std::string(), {std::move(problem)}, ""}; }

// The transform itself, inside the sandbox.
StylesheetOutcome Transform(const StylesheetSandbox& sandbox, xmlDoc& log, const std::string& logPath,
                            const fs::path& stylesheetFile) {
  if (!sandbox.Ready()) return Failed(kExitError, "cannot set up the stylesheet's restrictions");
  const std::string shown = Quoted(stylesheetFile.string());
  Document stylesheetDocument = ReadDocument(stylesheetFile);
  if (!stylesheetDocument) return Failed(kExitError, "the stylesheet " + shown + " does not parse as XML");
  const std::unique_ptr<xsltStylesheet, StylesheetFree> stylesheet(xsltParseStylesheetDoc(stylesheetDocument.get()));
  // On failure the parsed document still belongs to stylesheetDocument, which frees it on return;
  // ownership passes to the stylesheet only on success, hence the release after this check.
  if (!stylesheet) return Failed(kExitError, "the stylesheet " + shown + " is not a usable XSLT stylesheet");
  static_cast<void>(stylesheetDocument.release());  // the stylesheet owns it now

  const std::unique_ptr<xsltTransformContext, ContextFree> context(xsltNewTransformContext(stylesheet.get(), &log));
  // The restrictions are tied to the context and must be in place before the stylesheet is
  // applied. If they cannot be set, nothing is run.
  if (!context || xsltSetCtxtSecurityPrefs(sandbox.Prefs(), context.get()) != 0) {
    return Failed(kExitError, "cannot set up the stylesheet's restrictions");
  }
  const Document result(xsltApplyStylesheetUser(stylesheet.get(), &log, nullptr, nullptr, nullptr, context.get()));
  // A result tree alone does not prove success: after an error, or an xsl:message with
  // terminate="yes", libxslt can return one with the state no longer OK.
  if (!result || context->state != XSLT_STATE_OK) {
    return Failed(kExitError, "the stylesheet " + shown + " failed on " + Quoted(logPath));
  }
  xmlChar* bytes = nullptr;
  int length = 0;
  if (xsltSaveResultToString(&bytes, &length, result.get(), stylesheet.get()) != 0) {
    return Failed(kExitError, "cannot write the result of the stylesheet " + shown);
  }
  // Takes over the buffer that libxslt allocated, which has to go back through xmlFree, also if
  // building the string below throws.
  const std::unique_ptr<xmlChar, BufferFree> held(bytes);
  return {kExitDone,
          bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length))
                           : std::string(),
          {},
          ""};
}

}  // namespace

ResolvedStylesheet ResolveStylesheetHref(const fs::path& folder, const std::string& href) {
  ResolvedStylesheet resolved;
  const fs::path relative(href);
  const std::string refused = "the stylesheet " + Quoted(href) + " is refused: ";
  if (href.empty()) {
    resolved.problem = "the stylesheet instruction names no file";
    return resolved;
  }
  // A colon starts a URL or a drive; a backslash separates folders on Windows.
  if (relative.has_root_path() || href.find(':') != std::string::npos || href.find('\\') != std::string::npos) {
    resolved.problem = refused + "only a relative path inside the log's folder is followed";
    return resolved;
  }
  // Refused by name, even where the path would end up inside again, as "sub/../a.xsl" would.
  for (const fs::path& part : relative) {
    if (part == "..") {
      resolved.problem = refused + "it climbs out with \"..\"";
      return resolved;
    }
  }
  const fs::path candidate = folder / relative;
  std::error_code error;
  // exists gives false on an error too, so a path that cannot be looked up is reported as missing.
  if (!fs::exists(candidate, error)) {
    resolved.missing = true;
    resolved.problem = "the stylesheet " + Quoted(candidate.string()) + " that the log names does not exist";
    return resolved;
  }
  // The checks so far looked at the text of the href; canonical follows symbolic links, so a link
  // in the log's folder that points elsewhere is caught here.
  const fs::path real = fs::canonical(candidate, error);
  // The folder is resolved as well, since it may be "." or a link itself and the two paths must be
  // comparable. The condition keeps an error from the first call from being cleared by the second.
  const fs::path realFolder = error ? fs::path() : fs::canonical(folder, error);
  if (error || !IsInsideFolder(real, realFolder)) {
    resolved.problem = refused + "it leads out of the log's folder";
    return resolved;
  }
  if (!fs::is_regular_file(real, error)) {
    resolved.problem = "the stylesheet " + Quoted(candidate.string()) + " is not a file";
    return resolved;
  }
  // Set on this path alone; the caller takes an empty file as a refusal and reads problem instead.
  resolved.file = candidate;
  return resolved;
}

StylesheetOutcome TransformWithNamedStylesheet(const std::string& logPath) {
  const Document log = ReadDocument(logPath);
  if (!log) return Failed(kExitError, Quoted(logPath) + " does not parse as XML");
  const auto href = StylesheetHref(*log);
  if (!href) return Failed(kExitNo, Quoted(logPath) + " names no XSL stylesheet");
  fs::path folder = fs::path(logPath).parent_path();
  // A bare file name such as "setup.xml" has no parent path, and the log then lies in the current
  // folder.
  if (folder.empty()) folder = ".";
  const ResolvedStylesheet resolved = ResolveStylesheetHref(folder, *href);
  // A log without a stylesheet, or one naming a file that does not exist, gives kExitNo; a refused
  // path is an error.
  if (!resolved.file) return Failed(resolved.missing ? kExitNo : kExitError, resolved.problem);

  const StylesheetSandbox sandbox(folder);
  StylesheetOutcome outcome = Transform(sandbox, *log, logPath, *resolved.file);
  // Collected after the transform, and on failure too, so libxslt's messages go along with the
  // problem text.
  outcome.diagnostics = sandbox.Diagnostics();
  // A refused read fails the step, whatever libxslt made of it; libxslt's
  // own words on it would only repeat the refusal.
  if (!sandbox.Refusals().empty()) {
    // Replaces the whole outcome, including output already made and the diagnostics just stored;
    // then each refusal becomes a problem of its own.
    outcome = {kExitError, std::string(), {}, std::string()};
    for (const std::string& refusal : sandbox.Refusals()) {
      outcome.problems.push_back("the stylesheet " + Quoted(resolved.file->string()) + " may not read " + refusal);
    }
  }
  return outcome;
}

}  // namespace kelmshore::tool
