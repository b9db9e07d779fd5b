// The records of a log read straight from its text while its document
// loads, by the rules of the library's own readers (log_reader.cpp).
#pragma once

#include <kelmshore/log/log_records.h>

#include "xml/log_access.h"

#include <string>
#include <vector>

namespace kelmshore::detail {

// The value of a number's text that the processor's readers use.
using LongValueOf = long (*)(CString text, long defaultValue);

class TextRecords final : public LogTextEvents {
 public:
  // The models read are appended to models as they come.
  TextRecords(CList<CLogModel, CLogModel>& models, LongValueOf longValue) : m_models(models), m_longValue(longValue) {}
  TextRecords(const TextRecords&) = delete;
  TextRecords& operator=(const TextRecords&) = delete;

  void Start(std::string_view name) override;
  void Text(std::string_view utf8) override;
  void End() override;

  // What ReadDocumentElement gives: whether the root is "Models".
  bool RootIsModels() const { return m_rootIsModels; }
  // The last model read, or null.
  POSITION LastModel() const { return m_added.empty() ? nullptr : m_added.back(); }
  // Removes the models read: the text was not read whole.
  void Drop();

 private:
  std::string_view FieldText() const { return m_copied ? std::string_view(m_text) : m_run; }
  void KeepRun() {
    if (m_copied) return;
    m_text.assign(m_run.data(), m_run.size());
    m_copied = true;
  }

  enum class Role : unsigned char { Ignored, Root, Model, ModelField, Errors, Error, ErrorField };
  struct Open {
    Role role;
    signed char field;
  };

  CList<CLogModel, CLogModel>& m_models;
  LongValueOf m_longValue;
  std::vector<Open> m_open;
  std::vector<POSITION> m_added;
  CLogModel* m_model = nullptr;
  CLogErrors m_errors;  // of the "Errors" element open
  CLogError* m_error = nullptr;
  // The field open's text: its one run as the scanner gave it, until a
  // second run or an element comes, which the view would not outlast.
  std::string_view m_run;
  std::string m_text;
  bool m_copied = false;  // m_text holds it
  bool m_rootIsModels = false;
};

}  // namespace kelmshore::detail
