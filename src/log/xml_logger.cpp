#include <kelmshore/log/xml_logger.h>

#include "log/own_operations.h"
#include "log/saved_log.h"
#include "log/text_records.h"

#include <memory>
#include <string>
#include <utility>

namespace {

using kelmshore::detail::kLogDeclarationData;
using kelmshore::detail::kLogStylesheetData;

// Position of an element in a list, or -1.
INT_PTR IndexOf(const CList<CLogModel, CLogModel>& list, POSITION position) {
  INT_PTR index = 0;
  for (POSITION pos = list.GetHeadPosition(); pos != nullptr; ++index) {
    if (pos == position) return index;
    list.GetNext(pos);
  }
  return -1;
}

void SetLogDocumentSettings(CXMLDOMDocument2& document) {
  document.SetProperty("SelectionLanguage", "XPath");
  document.SetAsync(FALSE);
  document.SetPreserveWhiteSpace(TRUE);
}

// StartDocument after its Init: the settings, then the two instructions.
void StartLogDocument(CXMLDOMDocument2& document) {
  SetLogDocumentSettings(document);
  document.AppendChild(document.CreateProcessingInstruction("xml", kLogDeclarationData));
  document.AppendChild(document.CreateProcessingInstruction("xml-stylesheet", kLogStylesheetData));
}

}  // namespace

XMLLogger::XMLLogger() : m_posCurrentModel(nullptr) { ClearDocument(); }

XMLLogger::~XMLLogger() = default;

XMLLogger& XMLLogger::operator=(const XMLLogger& other) {
  if (this == &other) return *this;
  XMLProcessor::operator=(other);
  m_strXMLFileName = other.m_strXMLFileName;
  m_Models = other.m_Models;
  const INT_PTR current = other.m_posCurrentModel != nullptr ? IndexOf(other.m_Models.m_List, other.m_posCurrentModel)
                                                             : -1;
  m_posCurrentModel = current >= 0 ? m_Models.m_List.FindIndex(current) : nullptr;
  return *this;
}

void XMLLogger::StartDocument(const char* /*rootName*/) {
  Init();
  StartLogDocument(m_Document);
}

int XMLLogger::AddModelNode(CString name) {
  if (m_posCurrentModel != nullptr) return FALSE;
  if (!m_Models.m_List.IsEmpty()) return TRUE;
  CLogModel model;
  model.m_strName = std::move(name);
  m_posCurrentModel = m_Models.m_List.AddTail(model);
  return TRUE;
}

int XMLLogger::SetModelName(CString name) {
  if (m_posCurrentModel == nullptr) {
    AddModelNode(name);
  } else {
    m_Models.m_List.GetAt(m_posCurrentModel).m_strName = name;
  }
  return TRUE;
}

void XMLLogger::SetModelStatus(int status) {
  if (m_posCurrentModel != nullptr) m_Models.m_List.GetAt(m_posCurrentModel).m_nStatus = status;
}

int XMLLogger::AddLog(CString text, int type, int level) {
  if (m_posCurrentModel == nullptr) return FALSE;
  CLogModel& model = m_Models.m_List.GetAt(m_posCurrentModel);
  CLogError message;
  message.m_nType = type;
  message.m_nLevel = level;
  message.m_strDescription = std::move(text);
  model.m_Errors.m_List.AddTail(message);
  if (type == 1) ++model.m_nWarningCount;
  if (type == 2) ++model.m_nErrorCount;
  SaveLogs();
  return TRUE;
}

void XMLLogger::ClearDocument() {
  m_strXMLFileName.Empty();
  m_Models = CLogModels();
  m_posCurrentModel = nullptr;
}

int XMLLogger::LoadLogs() {
  Init();
  // A fresh document drops text that is only white space; a message of
  // blanks must read back as it was written.
  if (m_Document) m_Document.SetPreserveWhiteSpace(TRUE);
  // Every reader the load reaches is the library's own: nobody sees the
  // tree being walked, so the records are read straight from the text as
  // it loads, and the document builds its tree when first looked at.
  using kelmshore::detail::OwnOperations;
  if (OwnOperations(*this, &XMLLogger::Init, &XMLLogger::Load, &XMLLogger::ReadDocumentElement,
                    &XMLLogger::ReadModelNode, &XMLLogger::ReadErrorsNode, &XMLLogger::ReadErrorNode)) {
    kelmshore::detail::TextRecords records(m_Models.m_List, &XMLProcessor::GetLongValue);
    const kelmshore::detail::LogTextRead read(m_Document, records);
    const int loaded = Load(GetXMLFileName(), false);
    if (read.Done()) {
      if (records.LastModel() != nullptr) m_posCurrentModel = records.LastModel();
      return records.RootIsModels() ? TRUE : FALSE;
    }
    // Not of the plain kind: the tree was built, and is read as always.
    records.Drop();
    if (!loaded) return FALSE;
  } else if (!Load(GetXMLFileName(), false)) {
    return FALSE;
  }
  CXMLDOMElement root = m_Document.GetDocumentElement();
  return ReadDocumentElement(root);
}

int XMLLogger::SaveLogs() {
  // Every virtual operation the save reaches is the library's own: nobody
  // can see the document being built, so the file is written from the
  // pieces kept from the save before, and the document stands for it.
  using kelmshore::detail::OwnOperations;
  if (OwnOperations(*this, &XMLLogger::StartDocument, &XMLLogger::Init, &XMLLogger::Save, &XMLLogger::CreateComment,
                    &XMLLogger::CreateElement, &XMLLogger::CreateTextElement, &XMLLogger::CreateTextElementLong,
                    &XMLLogger::CreateTextElementBool, &XMLLogger::CreateTextElementFloat,
                    &XMLLogger::CreateDocumentElement, &XMLLogger::CreateModelsNode, &XMLLogger::CreateModelNode,
                    &XMLLogger::CreateErrorsNode, &XMLLogger::CreateErrorNode)) {
    std::unique_ptr<kelmshore::detail::SavedLog> saved = kelmshore::detail::TakeSavedLog(m_Document);
    kelmshore::detail::SavedForm form = saved->Write(m_Models);
    Init();
    // A document that failed to be made takes the rebuild, which reports it as before.
    CXMLDOMElement root = kelmshore::detail::StandFor(m_Document, std::move(form), saved);
    if (root) {
      SetLogDocumentSettings(m_Document);
      m_CurrentElement = root;
    } else {
      // No fresh document of the engine came (its creation failed): the
      // rest of the rebuild, from where StartDocument's Init has run.
      StartLogDocument(m_Document);
      CXMLDOMNode none;
      CreateModelsNode(none, &m_Models);
    }
    Save(m_strXMLFileName, false);
    return TRUE;
  }
  StartDocument("Models");
  CXMLDOMNode none;
  CreateModelsNode(none, &m_Models);
  Save(m_strXMLFileName, false);
  return TRUE;
}

int XMLLogger::CompareName(CString name, const char* literal) { return name.CompareNoCase(literal); }

CString XMLLogger::GetXMLFileName() { return m_strXMLFileName; }

int XMLLogger::UpdateDocumentElement(CXMLDOMElement&) { return TRUE; }
int XMLLogger::UpdateModelsNode(CXMLDOMNode&) { return TRUE; }
int XMLLogger::UpdateModelNode(CXMLDOMNode&) { return TRUE; }
int XMLLogger::UpdateErrorsNode(CXMLDOMNode&) { return TRUE; }
int XMLLogger::UpdateErrorNode(CXMLDOMNode&) { return TRUE; }
