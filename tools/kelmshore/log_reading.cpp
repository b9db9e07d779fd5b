#include "log_reading.h"

namespace kelmshore::tool {

LogFileReader::Result LogFileReader::Read(const std::string& path) {
  m_strXMLFileName = path.c_str();
  m_rootName.clear();
  if (LoadLogs()) return Result::Read;
  // LoadLogs says only yes or no; the root is seen only when the file parsed.
  return m_rootName.empty() ? Result::NotXml : Result::NotALog;
}

int LogFileReader::ReadDocumentElement(CXMLDOMElement& root) {
  m_rootName = root.GetNodeName().GetStdString();
  return XMLLogger::ReadDocumentElement(root);
}

}  // namespace kelmshore::tool
