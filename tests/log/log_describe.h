// Text forms of log records, so that tests compare whole models at once.
#pragma once

#include <kelmshore/log/log_records.h>

#include <string>

namespace kelmshore::test {

inline std::string Describe(const CLogErrors& errors) {
  std::string out;
  for (POSITION pos = errors.m_List.GetHeadPosition(); pos != nullptr;) {
    const CLogError& e = errors.m_List.GetNext(pos);
    out += std::to_string(e.m_nType) + "/" + std::to_string(e.m_nLevel) + ":" + std::string(e.m_strDescription) + ";";
  }
  return out;
}

// name s<status> w<warnings> e<errors> [type/level:text;...]
inline std::string Describe(const CLogModel& m) {
  return std::string(m.m_strName) + " s" + std::to_string(m.m_nStatus) + " w" + std::to_string(m.m_nWarningCount) +
         " e" + std::to_string(m.m_nErrorCount) + " [" + Describe(m.m_Errors) + "]";
}

// Models separated by " | ".
inline std::string Describe(const CLogModels& models) {
  std::string out;
  for (POSITION pos = models.m_List.GetHeadPosition(); pos != nullptr;) {
    if (!out.empty()) out += " | ";
    out += Describe(models.m_List.GetNext(pos));
  }
  return out;
}

}  // namespace kelmshore::test
