// Reading the log document. Children may come in any order; only elements
// count, unknown names are skipped, and of a repeated child the last wins.
#include <kelmshore/log/xml_logger.h>

#include "platform/codepage.h"
#include "platform/number_text.h"
#include "xml/child_cursor.h"
#include "xml/narrow_text.h"
#include "xml/node_objects.h"

#include <memory>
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
  explicit ElementName(std::string_view utf8) : m_utf8(utf8), m_portable(kelmshore::detail::IsPortableAscii(utf8)) {}
  explicit ElementName(const CString& narrow) : m_narrow(&narrow) {}

  // literal is ASCII: a portable name equals it ignoring case only at the same length.
  bool Is(std::string_view literal) const {
    if (m_narrow != nullptr) return XMLLogger::CompareName(*m_narrow, literal.data()) == 0;
    if (!m_portable) return XMLLogger::CompareName(kelmshore::detail::ToNarrow(m_utf8), literal.data()) == 0;
    if (m_utf8.size() != literal.size()) return false;
    return m_utf8 == literal || kelmshore::detail::CompareNoCase(m_utf8, literal) == 0;
  }

 private:
  std::string_view m_utf8;
  bool m_portable = false;
  const CString* m_narrow = nullptr;
};

// A child element being read: the engine's node, or a caller's wrapper.
// The virtual readers get a wrapper; the texts are read from the node.
class ChildElement {
 public:
  explicit ChildElement(NodeCore* core) : m_core(core) {}
  explicit ChildElement(CXMLDOMNode& node) : m_node(std::addressof(node)) {}

  CXMLDOMNode Node() const {
    return m_core != nullptr ? CXMLDOMNode(kelmshore::detail::InterfaceOf(m_core), 1) : *m_node;
  }
  // GetText.
  CString Text() const {
    if (m_core == nullptr) return m_node->GetText();
    std::string_view single;
    if (kelmshore::detail::SingleTextOf(m_core, single)) return kelmshore::detail::ToNarrow(single);
    return kelmshore::detail::ToNarrow(kelmshore::detail::TextOf(m_core));
  }
  // A text of one to nine digits, which every reading of a number takes
  // as the same value; false for any other text.
  bool PlainDecimal(long& value) const {
    std::string_view text;
    if (m_core == nullptr || !kelmshore::detail::SingleTextOf(m_core, text)) return false;
    if (text.empty() || text.size() > 9) return false;
    long result = 0;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      result = result * 10 + (c - '0');
    }
    value = result;
    return true;
  }

 private:
  NodeCore* m_core = nullptr;
  CXMLDOMNode* m_node = nullptr;
};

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
      const CString name = child.GetNodeName();
      visit(ChildElement(child), ElementName(name));
    }
    return;
  }
  kelmshore::detail::ChildCursor children(parent);
  for (long i = 0;; ++i) {
    NodeCore* core = children.At(i);
    if (core == nullptr) return;
    if (core->type != NODE_ELEMENT) continue;
    visit(ChildElement(core), ElementName(kelmshore::detail::NameOf(core)));
  }
}

}  // namespace

int XMLLogger::ReadDocumentElement(CXMLDOMElement& root) {
  if (!root || CompareName(root.GetNodeName(), "Models") != 0) return FALSE;
  ForEachChildElement(root, [&](const ChildElement& child, const ElementName& name) {
    if (!name.Is("Model")) return;
    CXMLDOMNode model = child.Node();
    ReadModelNode(model);
  });
  return TRUE;
}

int XMLLogger::ReadModelsNode(CXMLDOMNode&) { return TRUE; }

int XMLLogger::ReadModelNode(CXMLDOMNode& node) {
  CLogModel model;
  ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    if (name.Is("Name")) {
      model.m_strName = child.Text();
    } else if (name.Is("Status")) {
      model.m_nStatus = CompareName(child.Text(), "Complete") == 0 ? 1 : 0;
    } else if (name.Is("WarningCount")) {
      model.m_nWarningCount = kelmshore::detail::DecimalPrefixValue(child.Text());
    } else if (name.Is("ErrorCount")) {
      model.m_nErrorCount = kelmshore::detail::DecimalPrefixValue(child.Text());
    } else if (name.Is("Errors")) {
      CLogErrors scratch;
      CXMLDOMNode errors = child.Node();
      if (ReadErrorsNode(errors, scratch)) model.m_Errors.m_List.MoveFrom(scratch.m_List);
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
  ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    if (!name.Is("Error")) return;
    // Read in place at the end of the list; dropped again when refused.
    const POSITION added = collected.m_List.AddTail(CLogError());
    CXMLDOMNode error = child.Node();
    if (!ReadErrorNode(error, collected.m_List.GetAt(added))) collected.m_List.RemoveAt(added);
  });
  errors.m_List.MoveFrom(collected.m_List);
  return TRUE;
}

int XMLLogger::ReadErrorNode(CXMLDOMNode& node, CLogError& error) {
  int type = error.m_nType;
  int level = error.m_nLevel;
  CString description = error.m_strDescription;
  // GetLongValue, without making a text for a plain number.
  auto longValue = [](const ChildElement& child, long defaultValue) {
    long value = 0;
    return child.PlainDecimal(value) ? value : GetLongValue(child.Text(), defaultValue);
  };
  ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    if (name.Is("Type")) {
      type = static_cast<int>(longValue(child, 0));
    } else if (name.Is("Level")) {
      level = static_cast<int>(longValue(child, 1));
    } else if (name.Is("Description")) {
      description = child.Text();
    }
  });
  error.m_nType = type;
  error.m_nLevel = level;
  error.m_strDescription = std::move(description);
  return TRUE;
}
