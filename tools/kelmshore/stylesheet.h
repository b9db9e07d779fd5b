// The XSL stylesheet a processing log names in its xml-stylesheet
// instruction, applied with libxslt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
  int exitCode;         // an ExitCode
  std::string output;   // the transform's result, when exitCode is kExitDone
  std::string problem;  // otherwise, what went wrong
};

// Applies the stylesheet that the log file names, beside it, to the file.
// Network access and every write are forbidden to the stylesheet.
StylesheetOutcome TransformWithNamedStylesheet(const std::string& logPath);

}  // namespace kelmshore::tool
