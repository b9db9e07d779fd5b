/*
 * Gives the log records value semantics: copying a model copies the whole tree of messages under
 * it, so later changes to one copy do not show in the other. Assignment runs from the list of
 * models through each model's error list down to the single message.
 */
#include <kelmshore/log/log_records.h>

// Type and level start at 0 so that a record read without them holds
// defined values.
CLogError::CLogError() : m_nType(0), m_nLevel(0) {}
CLogError::CLogError(const CLogError& other) = default;
// NOLINTNEXTLINE(performance-move-constructor-init): moving copies, so the source keeps its values
CLogError::CLogError(CLogError&& other) : CLogError(static_cast<const CLogError&>(other)) {}
CLogError::~CLogError() = default;
CLogError& CLogError::operator=(const CLogError& other) = default;
CLogError& CLogError::operator=(CLogError&& other) { return *this = static_cast<const CLogError&>(other); }

CLogErrors::CLogErrors() = default;
CLogErrors::~CLogErrors() = default;
CLogErrors& CLogErrors::operator=(const CLogErrors& other) {
  // Without this return, assigning a list to itself would empty it before anything was copied.
  if (this == &other) return *this;
  m_List.RemoveAll();
  m_List.AddTail(&other.m_List);
  return *this;
}

CLogModel::CLogModel() : m_nStatus(0), m_nWarningCount(0), m_nErrorCount(0) {}
CLogModel::CLogModel(const CLogModel& other) : CLogModel() { *this = other; }
CLogModel::~CLogModel() = default;
// No test for self-assignment is needed here: the error list makes its own, and the other members
// can be assigned to themselves.
CLogModel& CLogModel::operator=(const CLogModel& other) {
  m_strName = other.m_strName;
  m_nStatus = other.m_nStatus;
  m_Errors = other.m_Errors;
  m_nWarningCount = other.m_nWarningCount;
  m_nErrorCount = other.m_nErrorCount;
  return *this;
}

CLogModels::CLogModels() = default;
CLogModels::~CLogModels() = default;
CLogModels& CLogModels::operator=(const CLogModels& other) {
  if (this == &other) return *this;
  m_List.RemoveAll();
  m_List.AddTail(&other.m_List);
  return *this;
}
