/*
 * Opens the file for reading and lets go of it at once, turning a failure into the exception's
 * message text.
 */
#include "file_probe.h"

#include "output.h"

#include <kelmshore/platform/file.h>

namespace kelmshore::tool {

std::optional<std::string> ReadProblem(const CString& name, bool missingIsFine) {
  CFile probe;
  CFileException error;
  if (probe.Open(name, CFile::modeRead | CFile::shareDenyNone, &error)) {
    probe.Abort();  // only looked at; nothing to report on closing
    return std::nullopt;
  }
  // Only fileNotFound is excused; any other cause still gives a message.
  if (missingIsFine && error.m_cause == CFileException::fileNotFound) return std::nullopt;
  char message[512] = "";
  error.GetErrorMessage(message, sizeof message);
  return Printable(message);
}

}  // namespace kelmshore::tool
