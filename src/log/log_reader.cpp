// Reading the log document. Children may come in any order; only elements
// count, unknown names are skipped, and of a repeated child the last wins.
#include <kelmshore/log/xml_logger.h>

#include "platform/codepage.h"
#include "platform/number_text.h"
#include "xml/child_cursor.h"
#include "xml/narrow_text.h"
#include "xml/node_objects.h"

#include <algorithm>
#include <climits>
#include <cstring>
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
  explicit ElementName(std::string_view utf8) : m_utf8(utf8) {}
  explicit ElementName(const CString& narrow) : m_narrow(&narrow) {}

  // literal is ASCII letters: the same bytes match in every code page, and a
  // portable name equals it ignoring case only at the same length.
  bool Is(std::string_view literal) const {
    if (m_narrow != nullptr) return XMLLogger::CompareName(*m_narrow, literal.data()) == 0;
    if (IsWrittenAs(literal)) return true;
    if (!Portable()) return XMLLogger::CompareName(kelmshore::detail::ToNarrow(m_utf8), literal.data()) == 0;
    return m_utf8.size() == literal.size() && kelmshore::detail::CompareNoCase(m_utf8, literal) == 0;
  }

  // The index of the first literal that Is accepts, or -1. No two literals
  // are equal ignoring case, so a name written as one of them is that one,
  // and only other names need each literal tested in turn.
  template <std::size_t N>
  int Find(const std::string_view (&literals)[N]) const {
    for (std::size_t i = 0; m_narrow == nullptr && i < N; ++i) {
      if (IsWrittenAs(literals[i])) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (Is(literals[i])) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  bool IsWrittenAs(std::string_view literal) const {
    return m_utf8.size() == literal.size() && std::memcmp(m_utf8.data(), literal.data(), literal.size()) == 0;
  }

  // Asked once, and only for a name that is not one of the literals as written.
  bool Portable() const {
    if (m_portable == Portability::Unknown) {
      m_portable = kelmshore::detail::IsPortableAscii(m_utf8) ? Portability::Yes : Portability::No;
    }
    return m_portable == Portability::Yes;
  }

  enum class Portability : unsigned char { Unknown, Yes, No };
  std::string_view m_utf8;
  mutable Portability m_portable = Portability::Unknown;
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
  static constexpr std::string_view kChildren[] = {"Name", "Status", "WarningCount", "ErrorCount", "Errors"};
  ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    switch (name.Find(kChildren)) {
      case 0: model.m_strName = child.Text(); break;
      case 1: model.m_nStatus = CompareName(child.Text(), "Complete") == 0 ? 1 : 0; break;
      case 2: model.m_nWarningCount = kelmshore::detail::DecimalPrefixValue(child.Text()); break;
      case 3: model.m_nErrorCount = kelmshore::detail::DecimalPrefixValue(child.Text()); break;
      case 4: {
        CLogErrors scratch;
        CXMLDOMNode errors = child.Node();
        if (ReadErrorsNode(errors, scratch)) model.m_Errors.m_List.MoveFrom(scratch.m_List);
        break;
      }
      default: break;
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
  // Type and level stay as the record held them when the element lacks
  // them; the description starts empty.
  int type = error.m_nType;
  int level = error.m_nLevel;
  CString description;
  // GetLongValue, without making a text for a plain number, kept within
  // the 32 bits a file written on the other platform holds.
  auto intValue = [](const ChildElement& child, long defaultValue) {
    long value = 0;
    if (!child.PlainDecimal(value)) value = GetLongValue(child.Text(), defaultValue);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
  };
  static constexpr std::string_view kChildren[] = {"Type", "Level", "Description"};
  ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    switch (name.Find(kChildren)) {
      case 0: type = intValue(child, 0); break;
      case 1: level = intValue(child, 1); break;
      case 2: description = child.Text(); break;
      default: break;
    }
  });
  error.m_nType = type;
  error.m_nLevel = level;
  error.m_strDescription = std::move(description);
  return TRUE;
}
