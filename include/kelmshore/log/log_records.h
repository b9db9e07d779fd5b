// The processing log in memory: a message (CLogError), the messages of one
// model (CLogErrors), a processed model (CLogModel) and the models of one
// log (CLogModels). Value classes: every copy is deep, and a move copies
// too, leaving the source as it was.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/collections.h>
#include <kelmshore/platform/cstring.h>

class KELMSHORE_API CLogError {
 public:
  CLogError();
  CLogError(const CLogError& other);
  CLogError(CLogError&& other);
  ~CLogError();
  CLogError& operator=(const CLogError& other);
  CLogError& operator=(CLogError&& other);

  int m_nType;   // 1 warning, 2 error; other values are kept but counted as neither
  int m_nLevel;  // the caller's level, kept as given
  CString m_strDescription;
};

class KELMSHORE_API CLogErrors {
 public:
  CLogErrors();
  CLogErrors(const CLogErrors&) = delete;  // copied by assignment only
  ~CLogErrors();
  CLogErrors& operator=(const CLogErrors& other);

  CList<CLogError, CLogError> m_List;  // oldest first
};

class KELMSHORE_API CLogModel {
 public:
  CLogModel();
  CLogModel(const CLogModel& other);
  ~CLogModel();
  CLogModel& operator=(const CLogModel& other);

  CString m_strName;
  int m_nStatus;  // > 0 complete
  int m_nWarningCount;
  int m_nErrorCount;
  CLogErrors m_Errors;
};

class KELMSHORE_API CLogModels {
 public:
  CLogModels();
  CLogModels(const CLogModels&) = delete;  // copied by assignment only
  ~CLogModels();
  CLogModels& operator=(const CLogModels& other);

  CList<CLogModel, CLogModel> m_List;  // in the order added or read
};
