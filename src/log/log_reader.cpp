// Reading the log document. Children may come in any order; only elements
// count, unknown names are skipped, and of a repeated child the last wins.
#include <kelmshore/log/xml_logger.h>

#include "platform/number_text.h"

#include <utility>

namespace {

constexpr long kElementNode = 1;

// Calls visit(child, name) for each child element, asking the list for its
// length before every step.
template <typename Visit>
void ForEachChildElement(CXMLDOMNodeList children, Visit visit) {
  for (long i = 0; i < children.GetLength(); ++i) {
    CXMLDOMNode child = children.GetItem(i);
    if (!child || child.GetNodeType() != kElementNode) continue;
    visit(child, child.GetNodeName());
  }
}

}  // namespace

int XMLLogger::ReadDocumentElement(CXMLDOMElement& root) {
  if (!root || CompareName(root.GetNodeName(), "Models") != 0) return FALSE;
  ForEachChildElement(root.GetChildNodes(), [&](CXMLDOMNode& child, const CString& name) {
    if (CompareName(name, "Model") == 0) ReadModelNode(child);
  });
  return TRUE;
}

int XMLLogger::ReadModelsNode(CXMLDOMNode&) { return TRUE; }

int XMLLogger::ReadModelNode(CXMLDOMNode& node) {
  CLogModel model;
  ForEachChildElement(node.GetChildNodes(), [&](CXMLDOMNode& child, const CString& name) {
    if (CompareName(name, "Name") == 0) {
      model.m_strName = child.GetText();
    } else if (CompareName(name, "Status") == 0) {
      model.m_nStatus = CompareName(child.GetText(), "Complete") == 0 ? 1 : 0;
    } else if (CompareName(name, "WarningCount") == 0) {
      model.m_nWarningCount = kelmshore::detail::DecimalPrefixValue(child.GetText());
    } else if (CompareName(name, "ErrorCount") == 0) {
      model.m_nErrorCount = kelmshore::detail::DecimalPrefixValue(child.GetText());
    } else if (CompareName(name, "Errors") == 0) {
      CLogErrors scratch;
      if (ReadErrorsNode(child, scratch)) model.m_Errors.m_List.MoveFrom(scratch.m_List);
    }
  });
  // The messages are handed over rather than copied with the model.
  CLogErrors messages;
  messages.m_List.MoveFrom(model.m_Errors.m_List);
  m_posCurrentModel = m_Models.m_List.AddTail(model);
  m_Models.m_List.GetAt(m_posCurrentModel).m_Errors.m_List.MoveFrom(messages.m_List);
  return TRUE;
}

int XMLLogger::ReadErrorsNode(CXMLDOMNode& node, CLogErrors& errors) {
  CLogErrors collected;
  ForEachChildElement(node.GetChildNodes(), [&](CXMLDOMNode& child, const CString& name) {
    if (CompareName(name, "Error") != 0) return;
    // Read in place at the end of the list; dropped again when refused.
    const POSITION added = collected.m_List.AddTail(CLogError());
    if (!ReadErrorNode(child, collected.m_List.GetAt(added))) collected.m_List.RemoveAt(added);
  });
  errors.m_List.MoveFrom(collected.m_List);
  return TRUE;
}

int XMLLogger::ReadErrorNode(CXMLDOMNode& node, CLogError& error) {
  int type = error.m_nType;
  int level = error.m_nLevel;
  CString description = error.m_strDescription;
  ForEachChildElement(node.GetChildNodes(), [&](CXMLDOMNode& child, const CString& name) {
    if (CompareName(name, "Type") == 0) {
      type = static_cast<int>(GetLongValue(child.GetText(), 0));
    } else if (CompareName(name, "Level") == 0) {
      level = static_cast<int>(GetLongValue(child.GetText(), 1));
    } else if (CompareName(name, "Description") == 0) {
      description = child.GetText();
    }
  });
  error.m_nType = type;
  error.m_nLevel = level;
  error.m_strDescription = std::move(description);
  return TRUE;
}
