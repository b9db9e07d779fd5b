// The XSL stylesheet a processing log names in its xml-stylesheet
// instruction, applied with libxslt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelmshore::tool {

struct ResolvedStylesheet {
  std::optional<std::filesystem::path> file;  // set when found
  bool missing = false;                       // an acceptable href that names no file
  std::string problem;                        // why file is not set
};

// The file that href names inside folder. The href comes from the log, so
// only a relative path that stays inside folder is followed: no absolute
// path, no URL, no "..", and no symbolic link that leads out of it.
ResolvedStylesheet ResolveStylesheetHref(const std::filesystem::path& folder, const std::string& href);

struct StylesheetOutcome {
  int exitCode;                       // an ExitCode
  std::string output;                 // the transform's result, when exitCode is kExitDone
  std::vector<std::string> problems;  // otherwise, what went wrong, one a line
  std::string diagnostics;            // libxml2's and libxslt's messages, as they came
};

// Applies the stylesheet that the log file names, beside it, to the file.
// Network access and every write are forbidden to the stylesheet, and it
// reads only regular files inside the log's folder.
StylesheetOutcome TransformWithNamedStylesheet(const std::string& logPath);

}  // namespace kelmshore::tool
