/*
 * Loads a log through XMLLogger and keeps what the loaded models no longer tell: the root's name
 * and the text of each model's counts. Read starts the load with LoadLogs; the two overrides note
 * their part and then hand the same node to the base class, which builds the models. Fault asks
 * the document why it did not parse, and CountNotes sets the kept texts against a model's numbers
 * and messages.
 */
#include "log_reading.h"

#include <cstdlib>

namespace kelmshore::tool {

LogFileReader::Result LogFileReader::Read(const std::string& path) {
  m_strXMLFileName = path.c_str();
  // Must be empty before the load: a name left from an earlier file would turn NotXml into
  // NotALog.
  m_rootName.clear();
  m_counts.clear();
  if (LoadLogs()) return Result::Read;
  // LoadLogs says only yes or no; the root is seen only when the file parsed.
  return m_rootName.empty() ? Result::NotXml : Result::NotALog;
}

int LogFileReader::ReadDocumentElement(CXMLDOMElement& root) {
  // Noted before the base class judges the root, so that the name is known even when the root is
  // refused.
  m_rootName = root.GetNodeName().GetStdString();
  return XMLLogger::ReadDocumentElement(root);
}

LogFileReader::ParseFault LogFileReader::Fault() {
  ParseFault fault;
  if (!m_Document) return fault;
  CXMLDOMParseError error = m_Document.GetParseError();
  if (!error) return fault;
  fault.reason = error.GetReason().GetStdString();
  fault.line = error.GetLine();
  fault.column = error.GetLinepos();
  fault.lineText = error.GetSrcText().GetStdString();
  return fault;
}

// The library reads a count's number and forgets its text; the text is
// kept here, from the same children (of a repeated one, the last).
int LogFileReader::ReadModelNode(CXMLDOMNode& node) {
  StatedCounts counts;
  CXMLDOMNodeList children = node.GetChildNodes();
  for (long i = 0; i < children.GetLength(); ++i) {
    CXMLDOMNode child = children.GetItem(i);
    if (!child || child.GetNodeType() != 1) continue;  // elements only
    const CString name = child.GetNodeName();
    if (CompareName(name, "WarningCount") == 0) counts.warnings = child.GetText().GetStdString();
    if (CompareName(name, "ErrorCount") == 0) counts.errors = child.GetText().GetStdString();
  }
  // Pushed even when both texts are missing, so that the entries keep step with the models.
  m_counts.push_back(std::move(counts));
  return XMLLogger::ReadModelNode(node);
}

namespace {

// Blanks, an optional sign and digits, as the programs write a count.
bool IsWholeNumber(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  const std::size_t digits = first + (text[first] == '-' || text[first] == '+' ? 1 : 0);
  // For " -12 " first is 1, digits 2 and last 3, so two digits are checked. A lone sign puts
  // digits past last and fails. Nine digits always fit an int; ten might not.
  if (digits > last || last - digits + 1 > 9) return false;  // more would not fit
  for (std::size_t i = digits; i <= last; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void NoteCount(std::vector<std::string>& notes, const char* what, const std::optional<std::string>& text, int value) {
  // At most one note for each count: text that is not a number goes before a negative value, and a
  // missing text is no fault in itself.
  if (text && !IsWholeNumber(*text)) {
    notes.push_back(std::string("the ") + what + " count \"" + *text + "\" is not a number (read as " +
                    std::to_string(value) + ")");
  } else if (value < 0) {
    notes.push_back(std::string("the ") + what + " count " + std::to_string(value) + " is negative");
  }
}

}  // namespace

std::vector<std::string> CountNotes(const CLogModel& model, const StatedCounts& stated) {
  std::vector<std::string> notes;
  NoteCount(notes, "warning", stated.warnings, model.m_nWarningCount);
  NoteCount(notes, "error", stated.errors, model.m_nErrorCount);
  int warnings = 0;
  int errors = 0;
  for (POSITION at = model.m_Errors.m_List.GetHeadPosition(); at != nullptr;) {
    const int type = model.m_Errors.m_List.GetNext(at).m_nType;
    // Messages of other types add to neither sum.
    warnings += type == 1 ? 1 : 0;
    errors += type == 2 ? 1 : 0;
  }
  if (model.m_nWarningCount != warnings || model.m_nErrorCount != errors) {
    notes.push_back("the counts say " + std::to_string(model.m_nWarningCount) + " warnings and " +
                    std::to_string(model.m_nErrorCount) + " errors, the messages hold " + std::to_string(warnings) +
                    " and " + std::to_string(errors));
  }
  return notes;
}

}  // namespace kelmshore::tool
