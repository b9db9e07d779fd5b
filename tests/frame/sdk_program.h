// The body of a Windows program that includes the full SDK beside the
// library: the DOM wrappers, a processing log, the recent models list and
// the folders, in one case named by SDK_PROGRAM_CASE. Included after the
// headers, in the order its including file gives them.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace {

class SdkProgramLogger : public XMLLogger {
 public:
  explicit SdkProgramLogger(const CString& fileName) { m_strXMLFileName = fileName; }
};

TEST(SdkProgramTest, SDK_PROGRAM_CASE) {
  char folder[MAX_PATH];
  ASSERT_GT(GetAppDataPath(folder), 0);

  CXMLDOMDocument2 document;
  ASSERT_GE(document.CoCreateInstance("Msxml2.DOMDocument.6.0", nullptr, CLSCTX_INPROC_SERVER), 0);
  ASSERT_TRUE(document.LoadXML("<models><model name=\"pump\"/></models>"));
  EXPECT_STREQ(document.SelectSingleNode("/models/model").GetNodeName(), "model");
  CXMLDOMElement added = document.CreateElement("model");
  document.GetDocumentElement().AppendChild(added);
  EXPECT_EQ(document.SelectNodes("/models/model").GetLength(), 2);

  char temporary[MAX_PATH];
  ASSERT_GT(::GetTempPathA(MAX_PATH, temporary), 0u);
  const CString log = CString(temporary) + "kelmshore_" SDK_PROGRAM_FILE ".xml";
  SdkProgramLogger logger(log);
  EXPECT_EQ(logger.AddModelNode("pump"), 1);
  EXPECT_EQ(logger.AddLog("pressure low", 1, 0), 1);
  ::DeleteFileA(log);

  CMRUModel recent;
  recent.SetParameters(0, 8);
  EXPECT_NE(std::string(recent.GetFileName()).find("veltranex.mru"), std::string::npos);
}

}  // namespace
