// Writing the log document: Models / Model / (Name, Status, ErrorCount,
// WarningCount, Errors / Error / (Type, Level, Description)).
#include <kelmshore/log/xml_logger.h>

#include "log/own_operations.h"
#include "xml/log_access.h"

#include <charconv>

namespace {

// Makes an element current for a scope, then puts the previous one back.
// The references change hands rather than being counted again, through the
// wrappers' held pointers: this runs once for every element of the log.
class CurrentElementScope {
 public:
  CurrentElementScope(CXMLDOMElement& current, CXMLDOMElement&& element) : m_current(current) {
    IXMLDOMElement** held = &m_current;
    IXMLDOMElement** given = &element;
    *&m_saved = *held;
    *held = *given;
    *given = nullptr;
  }
  ~CurrentElementScope() {
    IXMLDOMElement** held = &m_current;
    IXMLDOMElement** saved = &m_saved;
    IXMLDOMElement* done = *held;
    *held = nullptr;
    if (done != nullptr) done->Release();
    *held = *saved;
    *saved = nullptr;
  }
  CurrentElementScope(const CurrentElementScope&) = delete;
  CurrentElementScope& operator=(const CurrentElementScope&) = delete;

 private:
  CXMLDOMElement& m_current;
  CXMLDOMElement m_saved;
};

// What "%d" writes, as CreateTextElementLong does.
struct NumberText {
  explicit NumberText(long value) {
    const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, value);
    *end.ptr = '\0';
  }
  char text[24];
};

}  // namespace

int XMLLogger::CreateDocumentElement(CXMLDOMElement& element) {
  return CompareName(element.GetNodeName(), "Models") == 0 ? TRUE : FALSE;
}

int XMLLogger::CreateModelsNode(CXMLDOMNode& node, CLogModels* models) {
  CXMLDOMElement root = m_Document.CreateElement("Models");
  m_CurrentElement = root;
  m_Document.AppendChild(root);
  // The copy keeps a derived operation's changes to what it is given, or to
  // m_Models while it runs, from what is written next; where every operation
  // that writes a model is the library's own, nobody can tell it is missing.
  const bool own = kelmshore::detail::OwnOperations(*this, &XMLLogger::CreateModelNode, &XMLLogger::CreateErrorsNode,
                                                    &XMLLogger::CreateErrorNode, &XMLLogger::CreateElement,
                                                    &XMLLogger::CreateTextElement, &XMLLogger::CreateTextElementLong);
  for (POSITION pos = models->m_List.GetHeadPosition(); pos != nullptr;) {
    if (own) {
      CreateModelNode(node, &models->m_List.GetNext(pos));
      continue;
    }
    CLogModel copy(models->m_List.GetNext(pos));
    CreateModelNode(node, &copy);
  }
  return TRUE;
}

int XMLLogger::CreateModelNode(CXMLDOMNode& node, CLogModel* model) {
  CurrentElementScope scope(m_CurrentElement, CreateElement("Model"));
  CreateTextElement("Name", model->m_strName);
  CreateTextElement("Status", model->m_nStatus > 0 ? "Complete" : "Not Complete");
  CreateTextElementLong("ErrorCount", model->m_nErrorCount);
  CreateTextElementLong("WarningCount", model->m_nWarningCount);
  CreateErrorsNode(node, &model->m_Errors);
  return TRUE;
}

int XMLLogger::CreateErrorsNode(CXMLDOMNode& node, CLogErrors* errors) {
  CurrentElementScope scope(m_CurrentElement, CreateElement("Errors"));
  // No copy where CreateErrorNode and what it calls are the library's own.
  const bool own = kelmshore::detail::OwnOperations(*this, &XMLLogger::CreateErrorNode, &XMLLogger::CreateElement,
                                                    &XMLLogger::CreateTextElement, &XMLLogger::CreateTextElementLong);
  // Else one copy, assigned afresh for each message: its description keeps
  // its storage, so the copy costs no allocation once it is large enough.
  CLogError copy;
  for (POSITION pos = errors->m_List.GetHeadPosition(); pos != nullptr;) {
    if (own) {
      CreateErrorNode(node, &errors->m_List.GetNext(pos));
      continue;
    }
    copy = errors->m_List.GetNext(pos);
    CreateErrorNode(node, &copy);
  }
  return TRUE;
}

int XMLLogger::CreateErrorNode(CXMLDOMNode& /*node*/, CLogError* error) {
  const bool own = kelmshore::detail::OwnOperations(*this, &XMLLogger::CreateElement, &XMLLogger::CreateTextElement,
                                                    &XMLLogger::CreateTextElementLong);
  CurrentElementScope scope(m_CurrentElement,
                            own ? kelmshore::detail::CreateElementNamed(m_Document, m_CurrentElement, "Error")
                                : CreateElement("Error"));
  // The text elements' wrappers would be dropped: where nobody else makes
  // them, they are not made.
  using kelmshore::detail::AppendTextElement;
  if (own && AppendTextElement(m_Document, m_CurrentElement, "Type", NumberText(error->m_nType).text)) {
    // The same place takes the others: nothing has changed it.
    AppendTextElement(m_Document, m_CurrentElement, "Level", NumberText(error->m_nLevel).text);
    AppendTextElement(m_Document, m_CurrentElement, "Description", error->m_strDescription);
    return TRUE;
  }
  CreateTextElementLong("Type", error->m_nType);
  CreateTextElementLong("Level", error->m_nLevel);
  CreateTextElement("Description", error->m_strDescription);
  return TRUE;
}
