// Reading the log document. Children may come in any order; only elements
// count, unknown names are skipped, and of a repeated child the last wins.
// The library's own readers also read the log's text as its document
// loads (TextRecords), by the same rules.
#include <kelmshore/log/xml_logger.h>

#include "log/text_records.h"
#include "platform/number_text.h"
#include "xml/log_access.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

using kelmshore::detail::ChildElement;
using kelmshore::detail::ElementName;

constexpr std::string_view kModelChildren[] = {"Name", "Status", "WarningCount", "ErrorCount", "Errors"};
constexpr int kModelErrors = 4;
constexpr std::string_view kErrorChildren[] = {"Type", "Level", "Description"};

// Model fields but "Errors", by their index in kModelChildren.
void SetModelField(CLogModel& model, int field, const CString& text) {
  switch (field) {
    case 0: model.m_strName = text; break;
    case 1: model.m_nStatus = XMLLogger::CompareName(text, "Complete") == 0 ? 1 : 0; break;
    case 2: model.m_nWarningCount = kelmshore::detail::DecimalPrefixValue(text); break;
    case 3: model.m_nErrorCount = kelmshore::detail::DecimalPrefixValue(text); break;
    default: break;
  }
}

// Kept within the 32 bits a file written on the other platform holds.
int ClampedInt(long value) { return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)); }

// The defaults of a missing or unreadable Type and Level, by field index.
long ErrorFieldDefault(int field) { return field == 1 ? 1 : 0; }

}  // namespace

int XMLLogger::ReadDocumentElement(CXMLDOMElement& root) {
  if (!root || CompareName(root.GetNodeName(), "Models") != 0) return FALSE;
  kelmshore::detail::ForEachChildElement(root, [&](const ChildElement& child, const ElementName& name) {
    if (!name.Is("Model")) return;
    CXMLDOMNode model = child.Node();
    ReadModelNode(model);
  });
  return TRUE;
}

int XMLLogger::ReadModelsNode(CXMLDOMNode&) { return TRUE; }

int XMLLogger::ReadModelNode(CXMLDOMNode& node) {
  CLogModel model;
  kelmshore::detail::ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    const int field = name.Find(kModelChildren);
    if (field < 0) return;
    if (field != kModelErrors) return SetModelField(model, field, child.Text());
    CLogErrors scratch;
    CXMLDOMNode errors = child.Node();
    if (ReadErrorsNode(errors, scratch)) model.m_Errors.m_List.MoveFrom(scratch.m_List);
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
  kelmshore::detail::ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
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
  // GetLongValue, without making a text for a plain number.
  auto intValue = [](const ChildElement& child, long defaultValue) {
    long value = 0;
    if (!child.PlainDecimal(value)) value = GetLongValue(child.Text(), defaultValue);
    return ClampedInt(value);
  };
  kelmshore::detail::ForEachChildElement(node, [&](const ChildElement& child, const ElementName& name) {
    const int field = name.Find(kErrorChildren);
    switch (field) {
      case 0: type = intValue(child, ErrorFieldDefault(field)); break;
      case 1: level = intValue(child, ErrorFieldDefault(field)); break;
      case 2: description = child.Text(); break;
      default: break;
    }
  });
  error.m_nType = type;
  error.m_nLevel = level;
  error.m_strDescription = std::move(description);
  return TRUE;
}

namespace kelmshore::detail {

void TextRecords::Start(std::string_view name) {
  // The view of the field's text would not outlast what comes next.
  if (!m_run.empty()) KeepRun();
  const ElementName element(name);
  const Role parent = m_open.empty() ? Role::Ignored : m_open.back().role;
  Open open{Role::Ignored, -1};
  if (m_open.empty()) {
    m_rootIsModels = element.Is("Models");
    open.role = Role::Root;
  } else if (parent == Role::Root && m_rootIsModels && element.Is("Model")) {
    m_added.push_back(m_models.AddTail(CLogModel()));
    m_model = &m_models.GetAt(m_added.back());
    open.role = Role::Model;
  } else if (parent == Role::Model) {
    open.field = static_cast<signed char>(element.Find(kModelChildren));
    if (open.field == kModelErrors) {
      open.role = Role::Errors;
      m_errors.m_List.RemoveAll();
    } else if (open.field >= 0) {
      open.role = Role::ModelField;
    }
  } else if (parent == Role::Errors && element.Is("Error")) {
    m_error = &m_errors.m_List.GetAt(m_errors.m_List.AddTail(CLogError()));
    open.role = Role::Error;
  } else if (parent == Role::Error) {
    open.field = static_cast<signed char>(element.Find(kErrorChildren));
    if (open.field >= 0) open.role = Role::ErrorField;
  }
  // GetText: every text below the field, in document order.
  if (open.role == Role::ModelField || open.role == Role::ErrorField) {
    m_run = {};
    m_copied = false;
  }
  m_open.push_back(open);
}

void TextRecords::Text(std::string_view utf8) {
  // Only text below a field is read; the innermost field open takes it.
  for (auto at = m_open.rbegin(); at != m_open.rend(); ++at) {
    if (at->role == Role::ModelField || at->role == Role::ErrorField) {
      if (m_run.empty() && !m_copied) {
        m_run = utf8;
        return;
      }
      KeepRun();
      m_text.append(utf8);
      return;
    }
    if (at->role != Role::Ignored) return;
  }
}

void TextRecords::End() {
  const Open open = m_open.back();
  m_open.pop_back();
  const std::string_view text = FieldText();
  switch (open.role) {
    case Role::ModelField: SetModelField(*m_model, open.field, NarrowOf(text)); break;
    case Role::Errors: m_model->m_Errors.m_List.MoveFrom(m_errors.m_List); break;
    case Role::ErrorField: {
      if (open.field == 2) {
        m_error->m_strDescription = NarrowOf(text);
        break;
      }
      long value = 0;
      if (!kelmshore::detail::PlainDecimal(text, value))
        value = m_longValue(NarrowOf(text), ErrorFieldDefault(open.field));
      (open.field == 0 ? m_error->m_nType : m_error->m_nLevel) = ClampedInt(value);
      break;
    }
    default: return;
  }
  if (open.role != Role::Errors) {
    m_run = {};
    m_copied = false;
  }
}

void TextRecords::Drop() {
  for (const POSITION added : m_added) m_models.RemoveAt(added);
  m_added.clear();
}

}  // namespace kelmshore::detail
