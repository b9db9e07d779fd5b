// Reads a processing log file as the product's programs read it: through a
// logger of our own derived from XMLLogger.
#pragma once

#include <kelmshore/log/xml_logger.h>

#include <optional>
#include <string>
#include <vector>

namespace kelmshore::tool {

// The counts a model's element states, as written; nothing where it has none.
struct StatedCounts {
  std::optional<std::string> warnings;
  std::optional<std::string> errors;
};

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
  // One for each model read, in the same order.
  const std::vector<StatedCounts>& Counts() const { return m_counts; }

  // Why the document did not parse, after Read gave NotXml.
  struct ParseFault {
    std::string reason;
    long line = 0;    // 0 when the fault has no place
    long column = 0;  // in characters
    std::string lineText;
  };
  ParseFault Fault();

 protected:
  int ReadDocumentElement(CXMLDOMElement& root) override;
  int ReadModelNode(CXMLDOMNode& node) override;

 private:
  std::string m_rootName;
  std::vector<StatedCounts> m_counts;
};

// What is wrong with a model's counts, one line each: a count that is not a
// number or is negative, and counts that differ from its messages'. None
// when they agree.
std::vector<std::string> CountNotes(const CLogModel& model, const StatedCounts& stated);

}  // namespace kelmshore::tool
