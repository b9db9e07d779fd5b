// A logger of the library's own operations that lets the path tests look
// at its document, and REPLACING_LOGGER, which makes one replacing a single
// operation by a call of the library's own (counted): which path a save or
// a load takes depends on exactly that.
#pragma once

#include <kelmshore/log/xml_logger.h>

#include "xml/tree.h"

#include <string>

namespace kelmshore::test {

class PathLogger : public XMLLogger {
 public:
  explicit PathLogger(const std::string& file) { m_strXMLFileName = file.c_str(); }
  CLogModels& Models() { return m_Models; }
  CXMLDOMDocument2& Document() { return m_Document; }
  CXMLDOMElement& CurrentElement() { return m_CurrentElement; }
  // The current model's name, or "(none)".
  std::string CurrentName() const {
    return m_posCurrentModel == nullptr ? "(none)" : std::string(m_Models.m_List.GetAt(m_posCurrentModel).m_strName);
  }
  // The document stands for its file, its tree not built yet.
  bool Deferred() {
    kelmshore::detail::Tree* tree = kelmshore::detail::CurrentTreeOf(m_Document.P());
    return tree != nullptr && tree->Deferred() != nullptr;
  }
  int calls = 0;
};

}  // namespace kelmshore::test

#define REPLACING_LOGGER(Name, Result, Operation, Parameters, Arguments) \
  class Name : public kelmshore::test::PathLogger {                      \
   public:                                                               \
    using PathLogger::PathLogger;                                        \
    Result Operation Parameters override {                               \
      ++calls;                                                           \
      return XMLLogger::Operation Arguments;                             \
    }                                                                    \
  };
