// A logger as the product's programs derive one: it sets the file name and
// lets tests look at its models. Built with KELMSHORE_TEST_REBUILD_SAVE it
// also replaces a writer and a reader operation (changing nothing), so that
// the same suites run over the save that rebuilds the document and the load
// that reads the built tree.
#pragma once

#include <kelmshore/log/xml_logger.h>

#include <string>

namespace kelmshore::test {

class TestLogger : public XMLLogger {
 public:
  explicit TestLogger(const std::string& fileName = std::string()) { SetFileName(fileName); }
  void SetFileName(const std::string& fileName) { m_strXMLFileName = fileName.c_str(); }
  CString FileName() { return GetXMLFileName(); }
  const CLogModels& Models() const { return m_Models; }
  CLogModels& Models() { return m_Models; }
  // The current model's name, or "(none)".
  std::string CurrentName() const {
    return m_posCurrentModel == nullptr ? "(none)" : std::string(m_Models.m_List.GetAt(m_posCurrentModel).m_strName);
  }
#if defined(KELMSHORE_TEST_REBUILD_SAVE)

 protected:
  int CreateErrorNode(CXMLDOMNode& node, CLogError* error) override { return XMLLogger::CreateErrorNode(node, error); }
  int ReadErrorNode(CXMLDOMNode& node, CLogError& error) override { return XMLLogger::ReadErrorNode(node, error); }
#endif
};

}  // namespace kelmshore::test
