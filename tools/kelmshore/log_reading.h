// Reads a processing log file as the product's programs read it: through a
// logger of our own derived from XMLLogger.
#pragma once

#include <kelmshore/log/xml_logger.h>

#include <string>

namespace kelmshore::tool {

class LogFileReader : public XMLLogger {
 public:
  enum class Result {
    Read,
    NotXml,   // the file could not be opened or parsed
    NotALog,  // its root element is not "Models"
  };

  // Reads the models of the file at path into a reader that holds none.
  Result Read(const std::string& path);
  const CLogModels& Models() const { return m_Models; }
  // The root element's name; empty until a document was parsed.
  const std::string& RootName() const { return m_rootName; }

 protected:
  int ReadDocumentElement(CXMLDOMElement& root) override;

 private:
  std::string m_rootName;
};

}  // namespace kelmshore::tool
