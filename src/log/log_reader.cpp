// Reading the log document. Children may come in any order; only elements
// count, unknown names are skipped, and of a repeated child the last wins.
#include <kelmshore/log/xml_logger.h>

#include "platform/codepage.h"
#include "platform/number_text.h"
#include "xml/child_cursor.h"
#include "xml/narrow_text.h"
#include "xml/node_objects.h"

#include <string_view>
#include <utility>

namespace {

using kelmshore::detail::CoreOf;
using kelmshore::detail::NodeCore;

constexpr long kElementNode = 1;

// An element's name as CompareName tests it. The engine's own name is
// compared as it is when it is portable ASCII, the same bytes in every code
// page: no text is made for the thousands of names of a log.
class ElementName {
 public:
  explicit ElementName(std::string_view utf8) : m_utf8(utf8), m_portable(kelmshore::detail::IsPortableAscii(utf8)) {
    if (!m_portable) m_narrow = kelmshore::detail::ToNarrow(utf8);
  }
  explicit ElementName(CString narrow) : m_narrow(std::move(narrow)) {}

  // literal is ASCII: a portable name equals it ignoring case only at the same length.
  bool Is(std::string_view literal) const {
    if (!m_portable) return XMLLogger::CompareName(m_narrow, literal.data()) == 0;
    if (m_utf8.size() != literal.size()) return false;
    return m_utf8 == literal || kelmshore::detail::CompareNoCase(m_utf8, literal) == 0;
  }

 private:
  std::string_view m_utf8;
  bool m_portable = false;
  CString m_narrow;
};

// GetText, read from the engine's node directly where it is one.
CString TextOf(CXMLDOMNode& node) {
  const NodeCore* core = CoreOf(node.P());
  if (core == nullptr) return node.GetText();
  std::string_view single;
  if (kelmshore::detail::SingleTextOf(core, single)) return kelmshore::detail::ToNarrow(single);
  return kelmshore::detail::ToNarrow(kelmshore::detail::TextOf(core));
}

// Calls visit(child, name) for each child element, by index as the live
// child list gives them, asking for the length before every step.
template <class Wrapper, typename Visit>
void ForEachChildElement(Wrapper& node, Visit visit) {
  NodeCore* parent = CoreOf(node.P());
  if (parent == nullptr) {
    CXMLDOMNodeList children = node.GetChildNodes();
    for (long i = 0; i < children.GetLength(); ++i) {
      CXMLDOMNode child = children.GetItem(i);
      if (!child || child.GetNodeType() != kElementNode) continue;
      visit(child, ElementName(child.GetNodeName()));
    }
    return;
  }
  kelmshore::detail::ChildCursor children(parent);
  for (long i = 0;; ++i) {
    NodeCore* core = children.At(i);
    if (core == nullptr) return;
    if (core->type != NODE_ELEMENT) continue;
    CXMLDOMNode child(kelmshore::detail::InterfaceOf(core), 1);
    visit(child, ElementName(kelmshore::detail::NameOf(core)));
  }
}

}  // namespace

int XMLLogger::ReadDocumentElement(CXMLDOMElement& root) {
  if (!root || CompareName(root.GetNodeName(), "Models") != 0) return FALSE;
  ForEachChildElement(root, [&](CXMLDOMNode& child, const ElementName& name) {
    if (name.Is("Model")) ReadModelNode(child);
  });
  return TRUE;
}

int XMLLogger::ReadModelsNode(CXMLDOMNode&) { return TRUE; }

int XMLLogger::ReadModelNode(CXMLDOMNode& node) {
  CLogModel model;
  ForEachChildElement(node, [&](CXMLDOMNode& child, const ElementName& name) {
    if (name.Is("Name")) {
      model.m_strName = TextOf(child);
    } else if (name.Is("Status")) {
      model.m_nStatus = CompareName(TextOf(child), "Complete") == 0 ? 1 : 0;
    } else if (name.Is("WarningCount")) {
      model.m_nWarningCount = kelmshore::detail::DecimalPrefixValue(TextOf(child));
    } else if (name.Is("ErrorCount")) {
      model.m_nErrorCount = kelmshore::detail::DecimalPrefixValue(TextOf(child));
    } else if (name.Is("Errors")) {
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
  ForEachChildElement(node, [&](CXMLDOMNode& child, const ElementName& name) {
    if (!name.Is("Error")) return;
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
  ForEachChildElement(node, [&](CXMLDOMNode& child, const ElementName& name) {
    if (name.Is("Type")) {
      type = static_cast<int>(GetLongValue(TextOf(child), 0));
    } else if (name.Is("Level")) {
      level = static_cast<int>(GetLongValue(TextOf(child), 1));
    } else if (name.Is("Description")) {
      description = TextOf(child);
    }
  });
  error.m_nType = type;
  error.m_nLevel = level;
  error.m_strDescription = std::move(description);
  return TRUE;
}
